#pragma once

#include "Foundation/Hash.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace ferrow {

// An application by bundle identifier and display name. Its identity is the bundle identifier,
// while equality and hashing compare both fields.
struct AppRef {
    std::string bundleID;
    std::string name;

    const std::string& id() const { return bundleID; }
    // Strict, answering nothing for an unreadable value (see from_json).
    static std::optional<AppRef> fromJSON(const nlohmann::json& json);
    friend bool operator==(const AppRef&, const AppRef&) = default;
};

// Strict: both keys required, both strings.
void to_json(nlohmann::json& json, const AppRef& app);
void from_json(const nlohmann::json& json, AppRef& app);

} // namespace ferrow

template <> struct std::hash<ferrow::AppRef> {
    std::size_t operator()(const ferrow::AppRef& app) const noexcept {
        return ferrow::platform::hashFields(app.bundleID, app.name);
    }
};
