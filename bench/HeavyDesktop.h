/*
 * Fills a LaneInput by plain arithmetic on indices, so equal window counts give equal desktops
 * except for the rule IDs, which are random. An app index stands for the same app throughout:
 * heavyDesktop derives the pid as 500 plus that index and takes the bundle ID from benchApp, which
 * is how windows, tabs, pins and rules come to refer to one another. Displays are filled first
 * because Spaces and windows look their IDs up by position.
 */
#pragma once

// A heavy user's desktop: 60 apps, many windows on 12 Spaces and 3 displays, 50 rules, 20 pins,
// 3 suggestions, 8 tabs of the front app and 1,800 tabs in all.

#include "Engine/Order/LaneInput.h"

#include <string>
#include <vector>

namespace ferrow::bench {

inline constexpr int appCount = 60;
inline constexpr int spaceCount = 12;
inline constexpr int displayCount = 3;
inline constexpr int tabCount = 1800;
inline constexpr int frontTabCount = 8;

// The ten names repeat with a number after the first round, so index 3 is "Xcode" and 13 is "Xcode
// 1"; the bundle ID carries the full index.
inline AppRef benchApp(int index) {
    static const char* const names[] = {"Safari", "Mail",   "Notes",    "Xcode", "Music",
                                        "Résumé", "Finder", "Terminal", "Pages", "Keynote"};
    std::string name = names[index % 10];
    if (index >= 10)
        name += " " + std::to_string(index / 10);
    return {"com.example.app" + std::to_string(index), name};
}

// The word pattern repeats every 15 indices, and the number at the end keeps titles distinct.
// Index 0 gives "Project Budget docs café Budget notes #0".
inline std::string benchTitle(int index) {
    static const char* const words[] = {"Project", "report", "Draft",  "inbox",  "Meeting",
                                        "notes",   "Budget", "2024",   "Straße", "café",
                                        "release", "plan",   "Review", "—",      "docs"};
    std::string title;
    for (int word = 0; word < 6; ++word) {
        if (word)
            title += ' ';
        title += words[(index * 7 + word * 5 + word * word) % 15];
    }
    return title + " #" + std::to_string(index);
}

inline LaneInput heavyDesktop(int windowCount) {
    LaneInput input;
    for (int display = 0; display < displayCount; ++display)
        input.displayIDs.push_back("DISPLAY-" + std::to_string(display));
    // Spaces are dealt to the displays in turn: Space 7 gets ID 107, display 1 and position 3
    // there.
    for (int space = 0; space < spaceCount; ++space) {
        const auto display = space % displayCount;
        input.spaces.push_back({static_cast<SpaceID>(100 + space), input.displayIDs[display],
                                space / displayCount + 1, space == spaceCount - 1,
                                space < displayCount});
    }
    for (int i = 0; i < windowCount; ++i) {
        const int app = i % appCount;
        WindowInfo window;
        window.id = static_cast<WindowNumber>(1000 + i);
        window.pid = 500 + app;
        window.app = benchApp(app);
        window.title = benchTitle(i);
        window.isMinimized = i % 17 == 0;
        window.isAppHidden = app % 23 == 0;
        window.spaceID = 100 + i % spaceCount;
        // Applies the same modulo as the Spaces above, so a window's display is the one that holds
        // its Space: window 7 is on Space 107 and display 1.
        window.displayID = input.displayIDs[i % spaceCount % displayCount];
        window.frame = {double(i % 7) * 100, double(i % 5) * 80, 900, 700};
        input.windows.push_back(window);
    }
    // Recency knows most windows, newest first, with a few numbers that no longer exist.
    for (int i = windowCount - 1; i >= 0; i -= 1 + i % 3)
        input.recency.push_back(1000 + i);
    for (int i = 0; i < 20; ++i)
        input.recency.push_back(900000 + i);
    input.frontWindowID = 1000;
    input.frontApp = RunningApp{500, benchApp(0), false};
    // Indices 100 to 104 and pids from 900 lie outside the ranges used for windows, so none of
    // these apps owns one.
    for (int i = 0; i < 5; ++i)
        input.windowlessApps.push_back({900 + i, benchApp(100 + i), i == 2});
    input.suggestions = {{benchApp(3).bundleID, 0.6, 0.6, SuggestionReason::usuallyNext},
                         {benchApp(7).bundleID, 0.2, 0.2, SuggestionReason::oftenNext},
                         {benchApp(11).bundleID, 0.1, 0.1, SuggestionReason::oftenAtThisHour}};
    for (int app = 0; app < appCount; ++app)
        input.appUse[benchApp(app).bundleID] = app % 13;
    for (int i = 0; i < tabCount; ++i) {
        TabInfo tab;
        // The front app owns the first eight tabs; the rest belong to eleven other tab apps.
        const int app = i < frontTabCount ? 0 : 1 + i % 11;
        tab.key = {benchApp(app).bundleID, "tab-" + std::to_string(i)};
        tab.pid = 500 + app;
        tab.title = benchTitle(i + 7);
        tab.host = "www.site" + std::to_string(i % 97) + ".example.com";
        // Positions recur within an app (tabs 8 and 668 share theirs), so only the key tells tabs
        // apart.
        tab.windowOrder = i % 4;
        tab.tabOrder = i % 30;
        tab.isActive = i % 30 == 0;
        if (i < frontTabCount)
            input.tabs.push_back(tab);
        input.allTabs.push_back(tab);
    }
    auto& settings = input.settings;
    settings.likelyNextCount = 3;
    settings.showWindowlessApps = true;
    settings.tabsPerApp = 5;
    for (int i = 0; i < 20; ++i)
        settings.pins.push_back(benchApp(i * 3 % appCount));
    // The same twelve apps that own the tabs above, indices 0 to 11.
    for (int i = 0; i < 12; ++i)
        settings.tabApps.push_back(benchApp(i));
    settings.neverShow = {benchApp(59)};
    for (int i = 0; i < 50; ++i) {
        AppRule rule;
        rule.id = platform::UUID::random();
        // The front app's rule is the last one, so finding it walks the whole list.
        rule.app = benchApp(i == 49 ? 0 : 1 + i % (appCount - 1));
        // The offsets keep a rule's own app, its two next apps and its hidden app distinct. The
        // last rule, for app 0, names 54 and 58 and hides 19.
        rule.alwaysNext = {benchApp((i + 5) % appCount), benchApp((i + 9) % appCount)};
        rule.hidden = {benchApp((i + 30) % appCount)};
        input.settings.rules.push_back(rule);
    }
    return input;
}

} // namespace ferrow::bench
