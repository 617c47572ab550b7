#pragma once

#include "Models/AppRef.h"
#include "Models/AppRule.h"
#include "Models/SettingsEnums.h"
#include "Models/SwitcherConfig.h"

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow {

// The whole user configuration, stored as one JSON object whose keys are the field names.
struct FerrowSettings {
    bool showMenuBarIcon = true;
    bool hasCompletedOnboarding = false;
    std::vector<SwitcherConfig> switchers = SwitcherConfig::defaults();
    ShowDelay showDelay = ShowDelay::shortHold;
    ArrangeMode arrange = ArrangeMode::adaptive;
    FirstStop firstStop = FirstStop::previousWindow;
    std::int64_t likelyNextCount = 1;
    std::vector<AppRef> pins;
    std::int64_t briefVisitSeconds = 0;
    SpacesScope spaces = SpacesScope::allSpaces;
    DisplaysScope displays = DisplaysScope::allDisplays;
    bool showMinimized = true;
    bool showHiddenApps = true;
    bool showWindowlessApps = false;
    bool focusOnlyChosenWindow = true;
    PanelDisplay panelDisplay = PanelDisplay::pointerDisplay;
    std::vector<AppRef> neverShow;
    SwitcherStyle style = SwitcherStyle::previews;
    SwitcherSize size = SwitcherSize::medium;
    bool showNumberKeys = true;
    AppearanceMode appearance = AppearanceMode::system;
    bool highlightWhileChoosing = true;
    bool highlightAfterSwitching = true;
    HighlightColor highlightColor = HighlightColor::accent;
    std::vector<AppRule> rules;
    bool showTabs = true;
    std::int64_t tabsPerApp = 5;
    TabPlacement tabPlacement = TabPlacement::afterPrevious;
    std::vector<AppRef> tabApps;
    bool learnFromSwitching = true;
    bool useTimeOfDay = true;
    bool restWhenOftenWrong = true;

    static constexpr std::array<std::int64_t, 4> likelyNextChoices{0, 1, 2, 3};
    static constexpr std::array<std::int64_t, 3> tabsPerAppChoices{3, 5, 8};
    static constexpr std::array<std::int64_t, 4> briefVisitChoices{0, 1, 2, 3};

    // Every field at its default; already normalised.
    static const FerrowSettings& defaults();

    // Out-of-range integers back to their defaults, later duplicates out of the app lists and
    // the switchers, missing built-in switchers back in. Pure and idempotent; rules untouched.
    FerrowSettings normalized() const&;
    FerrowSettings normalized() &&;

    // The tolerant reader over text: nothing only when the text is no JSON object (not JSON,
    // not UTF-8, or another top-level value). The result is normalised.
    static std::optional<FerrowSettings> fromJSONText(std::string_view text);
    // All 32 keys; text that is not valid UTF-8 is written with replacement characters.
    std::string toJSONText() const;

    friend bool operator==(const FerrowSettings&, const FerrowSettings&) = default;
};

void to_json(nlohmann::json& json, const FerrowSettings& settings);
// Tolerant: throws only when `json` is no object; a bad value keeps its field's default and an
// unreadable list element is dropped.
void from_json(const nlohmann::json& json, FerrowSettings& settings);

} // namespace ferrow
