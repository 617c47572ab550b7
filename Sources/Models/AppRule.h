#pragma once

#include "Foundation/UUID.h"
#include "Models/AppRef.h"
#include "Models/SettingsEnums.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ferrow {

// How the switcher is built while `app` is in front. The record enforces no relation between its
// fields; the rule editor keeps `alwaysNext` and `hidden` apart and free of `app`.
struct AppRule {
    platform::UUID id;
    AppRef app;
    // Overrides the settings' arrangement while the rule applies.
    std::optional<ArrangeMode> arrange;
    std::vector<AppRef> alwaysNext;
    bool tabsFirst = false;
    std::vector<AppRef> hidden;
    bool isEnabled = true;

    // The rule in one line, as the Rules pane shows it under each rule.
    std::string summary() const;

    // Strict: any missing required key or unreadable value fails the whole rule.
    static std::optional<AppRule> fromJSON(const nlohmann::json& json);

    friend bool operator==(const AppRule&, const AppRule&) = default;
};

// Leaves "arrange" out when the rule has none.
void to_json(nlohmann::json& json, const AppRule& rule);
void from_json(const nlohmann::json& json, AppRule& rule);

} // namespace ferrow
