#pragma once

#include "Models/FerrowSettings.h"
#include "Models/Identifiers.h"
#include "Models/RunningApp.h"
#include "Models/SpaceInfo.h"
#include "Models/Suggestion.h"
#include "Models/SwitcherScope.h"
#include "Models/TabInfo.h"
#include "Models/WindowInfo.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ferrow {

// One snapshot of everything the switcher's order depends on, filled just before planning.
struct LaneInput {
    std::vector<WindowInfo> windows;   // registry order
    std::vector<WindowNumber> recency; // most recent first
    std::optional<WindowNumber> frontWindowID;
    std::optional<RunningApp> frontApp;
    std::vector<SpaceInfo> spaces;
    std::vector<DisplayID> displayIDs; // screen order
    std::optional<DisplayID> pointerDisplayID;
    std::vector<RunningApp> windowlessApps;
    std::vector<Suggestion> suggestions; // earlier picks first
    bool suggestionsResting = false;
    bool hasLearnedEnough = false;
    std::map<std::string, double> appUse; // decayed use count per bundle id
    std::vector<TabInfo> tabs;            // the front app's, most recently active first
    std::vector<TabInfo> allTabs;
    FerrowSettings settings;
    SwitcherScope scope = SwitcherScope::allWindows;
};

} // namespace ferrow
