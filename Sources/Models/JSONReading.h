#pragma once

#include "Foundation/UUID.h"
#include "Models/EnumStrings.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

// Strict readers of single JSON values, answering nothing instead of throwing: the tolerant
// settings reader drops bad values by the thousand, and an exception for each would be slow.
namespace ferrow::json_reading {

// An integer that fits signed 64 bits, or an integral number in another written form (2.0,
// 1e3; JSON has no separate integer type) below 2^53, where no rounding can have happened.
// Strings, fractions, Booleans and larger numbers answer nothing.
std::optional<std::int64_t> integer(const nlohmann::json& json);

// The 36-character hyphenated form only, digits in either case.
std::optional<platform::UUID> uuid(const nlohmann::json& json);

template <typename E> std::optional<E> enumeration(const nlohmann::json& json) {
    if (!json.is_string())
        return std::nullopt;
    return fromRawValue<E>(json.get_ref<const std::string&>());
}

// The member `key` of an object, or null when the object lacks it or `json` is no object.
const nlohmann::json* member(const nlohmann::json& json, const char* key);

// Every element must read with T::fromJSON, or the whole array answers nothing.
template <typename T> std::optional<std::vector<T>> strictArray(const nlohmann::json* json) {
    if (!json || !json->is_array())
        return std::nullopt;
    std::vector<T> result;
    result.reserve(json->size());
    for (const auto& element : *json) {
        auto value = T::fromJSON(element);
        if (!value)
            return std::nullopt;
        result.push_back(std::move(*value));
    }
    return result;
}

// Adapts a reader that answers nothing to nlohmann's throwing from_json.
template <typename T> void assignOrThrow(std::optional<T> value, T& target) {
    if (!value)
        throw std::invalid_argument("undecodable JSON value");
    target = std::move(*value);
}

} // namespace ferrow::json_reading
