#pragma once

#include "Foundation/UUID.h"
#include "Models/Shortcut.h"
#include "Models/SwitcherScope.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace ferrow {

// One summonable switcher. Without a shortcut it opens only from the menu or a launch option.
struct SwitcherConfig {
    platform::UUID id;
    SwitcherScope scope = SwitcherScope::allWindows;
    std::optional<Shortcut> shortcut;

    static const platform::UUID& allWindowsID();
    static const platform::UUID& currentAppID();
    // Command-Tab over all windows.
    static const SwitcherConfig& allWindows();
    // Command-backtick over the front app's windows.
    static const SwitcherConfig& currentApp();
    // The built-ins in the order every configuration starts with: all windows, current app.
    static const std::vector<SwitcherConfig>& defaults();

    // Strict: "id" and "scope" required; "shortcut" absent or null means none, while a shortcut
    // that is present but unreadable fails the whole configuration.
    static std::optional<SwitcherConfig> fromJSON(const nlohmann::json& json);

    friend bool operator==(const SwitcherConfig&, const SwitcherConfig&) = default;
};

// Leaves "shortcut" out when there is none.
void to_json(nlohmann::json& json, const SwitcherConfig& config);
void from_json(const nlohmann::json& json, SwitcherConfig& config);

} // namespace ferrow
