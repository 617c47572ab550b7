#pragma once

#include "Foundation/UserDefaults.h"

#include <nlohmann/json_fwd.hpp>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace palem {

// One value kept as JSON under one user-defaults key. The value type converts to and from JSON
// (nlohmann's to_json and from_json), so the file that uses the storage, which writes those,
// includes <nlohmann/json.hpp>; this header only names it. Keeps no state of its own: the
// defaults hold it.
template <typename Value, typename JSON = nlohmann::json> class CodableUserDefaultsStorage {
public:
    // The defaults must outlive the storage.
    CodableUserDefaultsStorage(std::string key, ferrow::platform::UserDefaults& defaults)
        : key_(std::move(key)), defaults_(defaults) {}

    const std::string& key() const { return key_; }

    // None when nothing is stored or what is stored does not decode; what is stored stays.
    std::optional<Value> load() const {
        const auto data = defaults_.data(key_);
        if (!data)
            return std::nullopt;
        try {
            return JSON::parse(data->begin(), data->end()).template get<Value>();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // False when the value does not encode (text that is not UTF-8, a number JSON cannot hold):
    // then nothing is stored and what was stored stays, so the caller can say so.
    [[nodiscard]] bool save(const Value& value) {
        std::string text;
        try {
            text = JSON(value).dump();
        } catch (const std::exception&) {
            return false;
        }
        defaults_.setObject(key_, ferrow::platform::Bytes(text.begin(), text.end()));
        return true;
    }

    void remove() { defaults_.removeObject(key_); }

private:
    std::string key_;
    ferrow::platform::UserDefaults& defaults_;
};

} // namespace palem
