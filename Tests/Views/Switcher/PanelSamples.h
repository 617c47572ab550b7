/*
 * Builds sample apps, switcher items and one small layout for tests of the panel. panelLayout gets
 * its items from panelItem, which derives the pinned flag and the suggestion reason from the lane.
 * An item therefore fits its section only when the caller names the same lane for both.
 */
#pragma once

#include "Models/SwitcherLayout.h"
#include "Tests/Support/SessionHarness.h"

#include <string>

namespace ferrow::testing {

inline SwitcherItem panelItem(SwitcherTarget target, Lane lane, AppRef app, std::string title) {
    SwitcherItem item;
    item.target = std::move(target);
    item.lane = lane;
    item.app = std::move(app);
    item.title = std::move(title);
    item.isPinned = lane == Lane::pinned;
    // Items of other lanes keep the default reason.
    if (lane == Lane::likelyNext)
        item.reason = SuggestionReason::usuallyNext;
    return item;
}

inline const AppRef mail{"com.example.mail", "Mail"};
inline const AppRef browser{"com.example.browser", "Browser"};
inline const AppRef notes{"com.example.notes", "Notes"};
inline const AppRef music{"com.example.music", "Music"};

// One item of each kind: a pinned window, a tab, a suggested window, a plain window and an app
// without windows; the switch started from Mail.
inline SwitcherLayout panelLayout() {
    SwitcherLayout layout;
    layout.fromApp = mail;
    layout.fromTitle = "Inbox - 3 unread";
    // The titles run from w1 to w5 across the sections, so a title tells an item's place in the
    // whole layout.
    layout.sections = {
        {Lane::pinned, "Pinned", {panelItem(WindowTarget{1}, Lane::pinned, notes, "w1")}},
        {Lane::tabs,
         "Tabs",
         {panelItem(TabTarget{{browser.bundleID, "t7"}}, Lane::tabs, browser, "w2")}},
        {Lane::likelyNext,
         "Likely next",
         {panelItem(WindowTarget{3}, Lane::likelyNext, browser, "w3")}},
        {Lane::recent,
         "Recent",
         {panelItem(WindowTarget{4}, Lane::recent, notes, "w4"),
          panelItem(AppTarget{404}, Lane::recent, music, "w5")}},
    };
    return layout;
}

} // namespace ferrow::testing
