/*
 * Sample values for settings tests, the same on every run: identifiers and apps are derived from
 * small numbers, and one large record is put together from them. Since nothing is random, two
 * records built separately can be compared with each other.
 */
#pragma once

#include "Foundation/UUID.h"
#include "Models/FerrowSettings.h"

#include <cstdio>
#include <string>

namespace ferrow::testing {

// A fixed UUID whose last group is `n`, so that samples compare equal across runs.
inline platform::UUID sampleUUID(unsigned n) {
    // Room for the 36 characters of a UUID and the terminator. The number is written as twelve
    // hexadecimal digits, so 26 ends in 00000000001A.
    char text[40];
    std::snprintf(text, sizeof text, "5A3E0C1D-7B2F-4C8A-9D1E-%012X", n);
    // Dereferenced unchecked, since the format above yields a well-formed UUID for any n.
    return *platform::UUID::fromString(text);
}

// Kind and number go into both fields: ("pin", 3) gives com.example.pin3 and "Exämple pin 3". The
// letter outside ASCII makes the name exercise text encoding wherever the record is written and
// read.
inline AppRef sampleApp(const std::string& kind, int n) {
    return {"com.example." + kind + std::to_string(n),
            "Ex\u00E4mple " + kind + " " + std::to_string(n)};
}

// A normalised record well beyond everyday size: 50 rules of 20 apps each, 100 pins, 50 apps
// never shown, custom switchers, and every scalar off its default.
inline FerrowSettings largeSettings() {
    // Starts from the defaults, so a scalar added to the settings keeps its default here until it
    // is assigned below.
    FerrowSettings settings;
    settings.showMenuBarIcon = false;
    settings.hasCompletedOnboarding = true;
    settings.switchers.push_back({sampleUUID(1), SwitcherScope::currentSpace, std::nullopt});
    settings.switchers.push_back(
        {sampleUUID(2), SwitcherScope::currentApp, Shortcut{18, ModifierSet(-1)}});
    settings.showDelay = ShowDelay::longerHold;
    settings.arrange = ArrangeMode::mostUsed;
    settings.firstStop = FirstStop::mostLikelyWindow;
    settings.likelyNextCount = 3;
    settings.briefVisitSeconds = 2;
    settings.spaces = SpacesScope::currentSpace;
    settings.displays = DisplaysScope::pointerDisplay;
    settings.showMinimized = false;
    settings.showHiddenApps = false;
    settings.showWindowlessApps = true;
    settings.focusOnlyChosenWindow = false;
    settings.panelDisplay = PanelDisplay::allDisplays;
    settings.style = SwitcherStyle::icons;
    settings.size = SwitcherSize::large;
    settings.showNumberKeys = false;
    settings.appearance = AppearanceMode::dark;
    settings.highlightWhileChoosing = false;
    settings.highlightAfterSwitching = false;
    settings.highlightColor = HighlightColor::white;
    settings.showTabs = false;
    settings.tabsPerApp = 8;
    settings.tabPlacement = TabPlacement::searchOnly;
    settings.learnFromSwitching = false;
    settings.useTimeOfDay = false;
    settings.restWhenOftenWrong = false;
    for (int i = 0; i < 100; ++i)
        settings.pins.push_back(sampleApp("pin", i));
    for (int i = 0; i < 50; ++i)
        settings.neverShow.push_back(sampleApp("never", i));
    for (int i = 0; i < 10; ++i)
        settings.tabApps.push_back(sampleApp("tabs", i));
    // Includes the empty choice, so some rules carry no arrangement of their own.
    const std::optional<ArrangeMode> arrangements[] = {std::nullopt, ArrangeMode::adaptive,
                                                       ArrangeMode::recent, ArrangeMode::mostUsed};
    for (int r = 0; r < 50; ++r) {
        // Identifiers start at 100, clear of the switchers' 1 and 2. The arrangement cycles by
        // four and the two flags by two and three, so the pattern repeats every twelve rules: rule
        // 5 gets adaptive, false and true.
        AppRule rule{
            sampleUUID(100 + r), sampleApp("ruled", r), arrangements[r % 4], {}, r % 2 == 0, {},
            r % 3 != 0};
        // Ten numbers for each rule, without overlap: rule 3 takes next30 to next39, so no app
        // occurs in two rules' lists.
        for (int a = 0; a < 10; ++a)
            rule.alwaysNext.push_back(sampleApp("next", r * 10 + a));
        for (int a = 0; a < 10; ++a)
            rule.hidden.push_back(sampleApp("hidden", r * 10 + a));
        settings.rules.push_back(rule);
    }
    return settings;
}

} // namespace ferrow::testing
