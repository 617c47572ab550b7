/*
 * Checks how a LaneInput, a snapshot of windows, tabs, running apps, habits and settings, becomes
 * the lanes of the switcher. LaneBuilder::build gives the finished sections with mode, origin and
 * learning state, and LaneBuilder::searchCandidates gives one flat list; the LanePlan tests look
 * at single steps such as filtering, ordering and labelling. Most tests start from desktop(),
 * change a few fields per table row and compare a short text made by describe(). A change to
 * desktop() therefore moves the expected text of many rows at once.
 */
#include "Engine/Order/LaneBuilder.h"
#include "Engine/Order/LanePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace ferrow;

namespace {

const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef mail{"com.apple.mail", "Mail"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef xcode{"com.apple.dt.Xcode", "Xcode"};
const AppRef music{"com.apple.Music", "Music"};

// Space 100 and display D1 are the current Space and the sole display of desktop(), so a window
// made here passes the filters until a test changes it.
WindowInfo window(WindowNumber id, const AppRef& app, ProcessID pid, std::string title) {
    WindowInfo info;
    info.id = id;
    info.pid = pid;
    info.app = app;
    info.title = std::move(title);
    info.spaceID = 100;
    info.displayID = "D1";
    info.frame = {0, 0, 800, 600};
    return info;
}

// Tabs belong to Safari and to process 10, the front app of desktop(). The host is built from the
// id, "b" giving "b.example.com", which lets a test check that an item carries the host of its own
// tab.
TabInfo tab(std::string id, bool active = false, std::int64_t windowOrder = 0) {
    TabInfo info;
    info.key = {safari.bundleID, id};
    info.pid = 10;
    info.title = "Tab " + id;
    info.host = id + ".example.com";
    info.windowOrder = windowOrder;
    info.isActive = active;
    return info;
}

// Safari is in front with window 1; Xcode is pinned; Music is the learned suggestion; Safari's
// tabs are cached, the one in view included.
LaneInput desktop() {
    LaneInput input;
    input.windows = {window(1, safari, 10, "Front page"), window(2, safari, 10, "Docs"),
                     window(3, mail, 20, "Inbox"),        window(4, notes, 30, "Todo"),
                     window(5, xcode, 40, "Project"),     window(6, music, 50, "Library")};
    // Puts Xcode's window on Space 200, which is not current. It is listed while all Spaces are
    // shown, gets a place label, and drops out for the current-Space switcher.
    input.windows[4].spaceID = 200;
    // Window 1 is in front and is left out of the lanes, so 3 comes first as the previous window,
    // and 4, 5, 2 and 6 follow. The order differs from that of the windows, so a lane that ignored
    // recency would show.
    input.recency = {1, 3, 4, 5, 2, 6};
    input.frontWindowID = 1;
    input.frontApp = RunningApp{10, safari, false};
    // The fields are id, display, desktop number, full screen and current.
    input.spaces = {{100, "D1", 1, false, true}, {200, "D1", 2, false, false}};
    input.displayIDs = {"D1"};
    // Mail's one window is also the previous window, so in the adaptive lanes its suggestion finds
    // nothing left to take and Music supplies the likely item.
    input.suggestions = {{music.bundleID, 0.7, 0.7, SuggestionReason::usuallyNext},
                         {mail.bundleID, 0.2, 0.2, SuggestionReason::oftenNext}};
    // Notes and Safari tie at 9, so their most-used order, 4 before 2, comes from recency. Music
    // has no entry and counts as unused, which puts it last.
    input.appUse = {
        {mail.bundleID, 1}, {notes.bundleID, 9}, {xcode.bundleID, 5}, {safari.bundleID, 9}};
    // Tab a is the active one of the window with order 0 and is left out of the tabs lane as
    // already in view. Tab c is active too, but in another window, so it stays.
    input.tabs = {tab("a", true, 0), tab("b"), tab("c", true, 1)};
    input.allTabs = input.tabs;
    input.settings.pins = {xcode};
    input.settings.tabApps = {safari};
    return input;
}

// Makes an enabled rule for Safari, the front app of desktop(). Apps to come next without tabs
// first give the mode text "Rule for Safari", and tabs first gives "Rule: Safari tabs first".
AppRule rule(bool tabsFirst, std::vector<AppRef> alwaysNext) {
    AppRule result;
    result.id = platform::UUID::random();
    result.app = safari;
    result.tabsFirst = tabsFirst;
    result.alwaysNext = std::move(alwaysNext);
    return result;
}

// Windows appear as their bare number, tabs as "t" and their id, apps without windows as "a" and
// their process id. The prefixes keep window 70 and process 70 apart in the expected text.
std::string describe(const SwitcherItem& item) {
    std::string text = std::visit(
        [](const auto& target) -> std::string {
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, WindowTarget>)
                return std::to_string(target.number);
            else if constexpr (std::is_same_v<T, TabTarget>)
                return "t" + target.key.id;
            else
                return "a" + std::to_string(target.pid);
        },
        item.target);
    return item.isPinned ? text + "*" : text;
}

// "Caption: item,item | Caption: item", with pinned items marked by a star.
std::string describe(const std::vector<LaneSection>& sections) {
    std::string text;
    for (const auto& section : sections) {
        if (!text.empty())
            text += " | ";
        text += section.caption + ":";
        for (std::size_t i = 0; i < section.items.size(); ++i)
            text += (i ? "," : " ") + describe(section.items[i]);
    }
    return text;
}

// The mode holds either a rule's text or an arrangement. std::get throws if the variant holds
// anything else, so a new kind of mode would fail here and not pass unnoticed.
std::string describe(const OrderMode& mode) {
    if (auto* rule = std::get_if<RuleOrder>(&mode))
        return rule->text;
    return "arrange " + std::string(rawValue(std::get<ArrangeMode>(mode)));
}

std::vector<std::string> describeAll(const std::vector<SwitcherItem>& items) {
    std::vector<std::string> text;
    for (const auto& item : items)
        text.push_back(describe(item));
    return text;
}

// An item repeats the lane of the section it is in, and the two are set apart from each other.
// This catches an item moved to another section with its old lane.
bool allLanesMatchItems(const std::vector<LaneSection>& sections) {
    for (const auto& section : sections)
        for (const auto& item : section.items)
            if (item.lane != section.lane)
                return false;
    return true;
}

enum class RuleKind { none, next, tabs };

} // namespace

TEST(LaneBuilder, PlansLanesForEveryArrangementRuleAndScope) {
    using A = ArrangeMode;
    using P = TabPlacement;
    using F = FirstStop;
    using S = SwitcherScope;
    using R = SuggestionReason;
    // Each row gives the settings that choose the lanes, the text of all lanes in order, and the
    // mode. Items that the text leaves out are thereby checked as absent.
    struct Row {
        const char* name;
        A arrange;
        RuleKind rule;
        P placement;
        F firstStop;
        S scope;
        R topReason;
        std::string lanes;
        std::string mode;
    };
    const auto usually = R::usuallyNext;
    // In the first row window 1 is in front, 3 is the previous one, tabs b and c follow, 5 is
    // pinned and 6 is suggested; what no earlier lane took, 4 and 2, ends in Recent. Recent order
    // by itself has one lane and puts neither pins nor suggestions ahead, but a rule with next
    // apps splits off Previous and Pinned. Tabs first puts the tabs in front even when they are
    // set to appear in search alone.
    for (const auto& row : std::vector<Row>{
             {"adaptive", A::adaptive, RuleKind::none, P::afterPrevious, F::previousWindow,
              S::allWindows, usually,
              "Previous: 3 | Safari tabs: tb,tc | Pinned: 5* | Likely next: 6 | Recent: 4,2",
              "arrange adaptive"},
             {"adaptive, tabs only in search", A::adaptive, RuleKind::none, P::searchOnly,
              F::previousWindow, S::allWindows, usually,
              "Previous: 3 | Pinned: 5* | Likely next: 6 | Recent: 4,2", "arrange adaptive"},
             {"adaptive, first stop moves before Previous", A::adaptive, RuleKind::none,
              P::afterPrevious, F::mostLikelyWindow, S::allWindows, usually,
              "Likely next: 6 | Previous: 3 | Safari tabs: tb,tc | Pinned: 5* | Recent: 4,2",
              "arrange adaptive"},
             {"adaptive, first stop stays for an often-next suggestion", A::adaptive,
              RuleKind::none, P::afterPrevious, F::mostLikelyWindow, S::allWindows, R::oftenNext,
              "Previous: 3 | Safari tabs: tb,tc | Pinned: 5* | Likely next: 6 | Recent: 4,2",
              "arrange adaptive"},
             {"adaptive, first stop stays for an hour suggestion", A::adaptive, RuleKind::none,
              P::searchOnly, F::mostLikelyWindow, S::allWindows, R::oftenAtThisHour,
              "Previous: 3 | Pinned: 5* | Likely next: 6 | Recent: 4,2", "arrange adaptive"},
             {"adaptive, rule with apps to come next", A::adaptive, RuleKind::next,
              P::afterPrevious, F::previousWindow, S::allWindows, usually,
              "Previous: 3 | Safari tabs: tb,tc | Pinned: 4,5* | Likely next: 6 | Recent: 2",
              "Rule for Safari"},
             {"adaptive, rule with tabs first", A::adaptive, RuleKind::tabs, P::afterPrevious,
              F::previousWindow, S::allWindows, usually,
              "Safari tabs: tb,tc | Previous: 3 | Pinned: 5* | Likely next: 6 | Recent: 4,2",
              "Rule: Safari tabs first"},
             {"adaptive, tabs first beats search only", A::adaptive, RuleKind::tabs, P::searchOnly,
              F::previousWindow, S::allWindows, usually,
              "Safari tabs: tb,tc | Previous: 3 | Pinned: 5* | Likely next: 6 | Recent: 4,2",
              "Rule: Safari tabs first"},
             {"adaptive, tabs first stay in front of the first stop", A::adaptive, RuleKind::tabs,
              P::afterPrevious, F::mostLikelyWindow, S::allWindows, usually,
              "Safari tabs: tb,tc | Likely next: 6 | Previous: 3 | Pinned: 5* | Recent: 4,2",
              "Rule: Safari tabs first"},
             {"recent", A::recent, RuleKind::none, P::afterPrevious, F::previousWindow,
              S::allWindows, usually, "Recent: 3,4,5,2,6", "arrange recent"},
             {"recent ignores the first stop", A::recent, RuleKind::none, P::afterPrevious,
              F::mostLikelyWindow, S::allWindows, usually, "Recent: 3,4,5,2,6", "arrange recent"},
             {"recent, rule with apps to come next", A::recent, RuleKind::next, P::afterPrevious,
              F::mostLikelyWindow, S::allWindows, usually,
              "Previous: 3 | Pinned: 4 | Recent: 5,2,6", "Rule for Safari"},
             {"recent, rule with tabs first", A::recent, RuleKind::tabs, P::searchOnly,
              F::previousWindow, S::allWindows, usually, "Safari tabs: tb,tc | Recent: 3,4,5,2,6",
              "Rule: Safari tabs first"},
             {"most used", A::mostUsed, RuleKind::none, P::afterPrevious, F::mostLikelyWindow,
              S::allWindows, usually,
              "Previous: 3 | Safari tabs: tb,tc | Pinned: 5* | Most used: 4,2,6",
              "arrange mostUsed"},
             {"most used, rule with apps to come next", A::mostUsed, RuleKind::next, P::searchOnly,
              F::previousWindow, S::allWindows, usually,
              "Previous: 3 | Pinned: 4,5* | Most used: 2,6", "Rule for Safari"},
             {"most used, rule with tabs first", A::mostUsed, RuleKind::tabs, P::searchOnly,
              F::previousWindow, S::allWindows, usually,
              "Safari tabs: tb,tc | Previous: 3 | Pinned: 5* | Most used: 4,2,6",
              "Rule: Safari tabs first"},
             {"current app", A::adaptive, RuleKind::none, P::afterPrevious, F::mostLikelyWindow,
              S::currentApp, usually, "Recent: 2", "arrange recent"},
             {"current app ignores a matching rule", A::mostUsed, RuleKind::tabs, P::afterPrevious,
              F::previousWindow, S::currentApp, usually, "Recent: 2", "arrange recent"},
             {"current Space drops the pinned app on another Space", A::adaptive, RuleKind::none,
              P::afterPrevious, F::previousWindow, S::currentSpace, usually,
              "Previous: 3 | Safari tabs: tb,tc | Likely next: 6 | Recent: 4,2",
              "arrange adaptive"},
             {"current Space with a rule", A::recent, RuleKind::next, P::afterPrevious,
              F::previousWindow, S::currentSpace, usually, "Previous: 3 | Pinned: 4 | Recent: 2,6",
              "Rule for Safari"},
         }) {
        auto input = desktop();
        input.settings.arrange = row.arrange;
        input.settings.tabPlacement = row.placement;
        // The most likely window moves ahead of Previous under three conditions: the order is
        // adaptive, the lane exists and its top reason is usuallyNext. Tabs put first by a rule
        // still stay ahead of it.
        input.settings.firstStop = row.firstStop;
        // The current-app scope replaces the user's order and any rule by plain recency, so its
        // mode reads "arrange recent" even with most used or a rule set.
        input.scope = row.scope;
        input.suggestions[0].reason = row.topReason;
        // Of the two rule kinds, `next` names Notes, which joins the Pinned lane ahead of Xcode
        // without a star since it is not a pin; `tabs` names no app and sets tabsFirst.
        if (row.rule != RuleKind::none)
            input.settings.rules = {rule(row.rule == RuleKind::tabs, row.rule == RuleKind::next
                                                                         ? std::vector{notes}
                                                                         : std::vector<AppRef>{})};
        input.hasLearnedEnough = true;
        const auto layout = LaneBuilder::build(input);
        EXPECT_EQ(describe(layout.sections), row.lanes) << row.name;
        EXPECT_EQ(describe(layout.mode), row.mode) << row.name;
        // The origin is the front app and the title of its front window. It is the same in each
        // row, although window 1 itself is not among the items.
        EXPECT_EQ(layout.fromApp, safari) << row.name;
        EXPECT_EQ(layout.fromTitle, "Front page") << row.name;
        EXPECT_TRUE(allLanesMatchItems(layout.sections)) << row.name;
    }
}

// The learning note needs all of these at once: adaptive order, learning on and not resting, a
// likely count above zero, too little learned, and no likely lane to show. Each false row breaks
// one of them.
TEST(LaneBuilder, StillLearningOnlyWithoutLikelyLaneInAdaptiveWhileLearning) {
    struct Row {
        const char* name;
        std::function<void(LaneInput&)> change;
        bool stillLearning;
    };
    for (const auto& row : std::vector<Row>{
             {"nothing learned, nothing suggested", [](LaneInput&) {}, true},
             {"a likely lane is shown",
              [](LaneInput& i) {
                  // The fields are bundle id, probability, score and reason. Music has a window,
                  // so a likely lane appears, and that alone ends the note even though not enough
                  // has been learned.
                  i.suggestions = {{music.bundleID, 1, 1, {}}};
              },
              false},
             {"a suggestion without a window shows no lane",
              [](LaneInput& i) {
                  // A suggestion for an app without a window yields no item. What counts is the
                  // lane shown, not whether the list of suggestions is empty.
                  i.suggestions = {{"com.example.gone", 1, 1, {}}};
              },
              true},
             {"learned enough", [](LaneInput& i) { i.hasLearnedEnough = true; }, false},
             {"learning off", [](LaneInput& i) { i.settings.learnFromSwitching = false; }, false},
             {"resting", [](LaneInput& i) { i.suggestionsResting = true; }, false},
             {"likely lane switched off", [](LaneInput& i) { i.settings.likelyNextCount = 0; },
              false},
             {"recent", [](LaneInput& i) { i.settings.arrange = ArrangeMode::recent; }, false},
             {"most used", [](LaneInput& i) { i.settings.arrange = ArrangeMode::mostUsed; }, false},
             {"current app", [](LaneInput& i) { i.scope = SwitcherScope::currentApp; }, false},
             {"a rule that arranges by recency",
              [](LaneInput& i) {
                  i.settings.rules = {rule(false, {})};
                  // A rule may carry an arrangement of its own, which takes the place of the
                  // adaptive order in the settings.
                  i.settings.rules[0].arrange = ArrangeMode::recent;
              },
              false},
         }) {
        // Each row starts from the state in which the note is shown, with nothing suggested and
        // too little learned, and then changes one thing.
        auto input = desktop();
        input.suggestions.clear();
        input.hasLearnedEnough = false;
        row.change(input);
        EXPECT_EQ(LaneBuilder::build(input).isStillLearning, row.stillLearning) << row.name;
    }
}

TEST(LaneBuilder, RuleChoiceTakesFirstEnabledRuleOfTheFrontApp) {
    auto input = desktop();
    auto disabled = rule(true, {});
    disabled.isEnabled = false;
    auto first = rule(false, {notes});
    auto second = rule(true, {mail});
    auto other = rule(true, {});
    other.app = mail;
    // The order matters: `other` belongs to Mail and `disabled` is switched off, so both are
    // passed over, and `first` wins over `second`, which would match as well.
    input.settings.rules = {other, disabled, first, second};
    const LanePlan plan(input);
    ASSERT_TRUE(plan.rule());
    EXPECT_EQ(*plan.rule(), first);
    EXPECT_EQ(describe(plan.mode()), "Rule for Safari");

    // A disabled rule is no fallback: with nothing else left there is no rule and rule() gives
    // null. Without a front app even an enabled rule has nothing to match.
    input.settings.rules = {disabled};
    EXPECT_EQ(LanePlan(input).rule(), nullptr);
    input.frontApp.reset();
    input.settings.rules = {first};
    EXPECT_EQ(LanePlan(input).rule(), nullptr);
}

TEST(LaneBuilder, NothingListableGivesNoLanes) {
    // An input with nothing set has to work: no sections, no origin app and an empty title.
    LaneInput input;
    const auto layout = LaneBuilder::build(input);
    EXPECT_TRUE(layout.sections.empty());
    EXPECT_EQ(layout.fromApp, std::nullopt);
    EXPECT_EQ(layout.fromTitle, "");

    input = desktop();
    // Window 99 is not among the windows, so there is no title to show. The front app is still
    // known from frontApp.
    input.frontWindowID = 99;
    EXPECT_EQ(LaneBuilder::build(input).fromTitle, "");
    input.scope = SwitcherScope::currentApp;
    // The front window is not offered as a target, so an app with that one window leaves the
    // current-app switcher empty.
    input.windows = {window(1, safari, 10, "Front page")};
    input.frontWindowID = 1;
    EXPECT_TRUE(LaneBuilder::build(input).sections.empty());
}

// Repeats windows, recency entries, pins, next apps, suggestions, windowless apps and a tab, and
// mixes in ids that do not exist. A target may still appear once at most, in the lanes and in the
// search list alike.
TEST(LaneBuilder, BadInputNeverListsAnItemTwice) {
    auto input = desktop();
    input.windows.push_back(window(3, mail, 20, "Inbox again"));
    input.windows.push_back(window(2, safari, 10, "Docs again"));
    input.recency = {3, 3, 77, 2, 1, 2, 88};
    input.settings.pins = {xcode, safari, xcode};
    // Names the rule's own app, Notes twice, and Xcode, which is pinned as well. The lane shows 4
    // once and then 5 once; 5 has its star because the app is also a pin.
    input.settings.rules = {rule(false, {safari, notes, notes, xcode})};
    // Hiding Safari removes its window 2 but not its tabs, which still have their lane.
    input.settings.rules[0].hidden = {safari};
    input.settings.likelyNextCount = 99;
    input.settings.showWindowlessApps = true;
    input.suggestions = {{music.bundleID, 1, 1, {}},
                         {music.bundleID, 1, 1, {}},
                         {safari.bundleID, 1, 1, {}},
                         {xcode.bundleID, 1, 1, {}}};
    // Process 70 comes twice and must give one item. Process 10 is the front app and must give
    // none.
    input.windowlessApps = {{70, {"com.example.tool", "Tool"}, false},
                            {70, {"com.example.tool", "Tool"}, false},
                            {10, safari, false}};
    input.tabs.push_back(tab("b"));
    input.allTabs = input.tabs;
    for (const auto& items :
         {LaneBuilder::build(input).items(), LaneBuilder::searchCandidates(input)}) {
        std::unordered_set<SwitcherTarget> seen;
        for (const auto& item : items)
            EXPECT_TRUE(seen.insert(item.target).second) << describe(item);
    }
    // The rule hides the other Safari windows; its own app among the next apps is skipped.
    EXPECT_EQ(describe(LaneBuilder::build(input).sections),
              "Previous: 3 | Safari tabs: tb,tc | Pinned: 4,5* | Likely next: 6 | Recent: a70");
}

// One app often runs a process per window (xterm): the current-app switcher takes the front app's
// bundle id, and the pid only for an app without one.
TEST(LanePlan, CurrentAppIsTheFrontAppsBundleIDElseItsProcess) {
    const AppRef xterm{"xterm", "XTerm"}, unnamed{"", "a.out"};
    // `front` is the app in front, in process 100; `app` and `pid` describe the other window, and
    // `listed` says whether the two count as one app.
    struct Row {
        const char* name;
        AppRef front;
        AppRef app;
        ProcessID pid;
        bool listed;
    };
    // With a bundle id in front, that id alone decides: process 101 matches and a different
    // display name does not matter. With an empty id the process decides, so 100 matches and 101
    // does not; otherwise unrelated apps without an id would be taken for one.
    for (const auto& row : std::vector<Row>{
             {"same bundle id, same process", xterm, xterm, 100, true},
             {"same bundle id, another process", xterm, xterm, 101, true},
             {"same bundle id, another name", xterm, {"xterm", "UXTerm"}, 101, true},
             {"another bundle id, another process", xterm, mail, 101, false},
             // A process is one app; were it ever listed under another, the bundle id decides.
             {"another bundle id, same process", xterm, mail, 100, false},
             {"no bundle id, same process", unnamed, unnamed, 100, true},
             {"no bundle id, another process", unnamed, unnamed, 101, false},
             {"no bundle id in front, a bundle id in its process", unnamed, mail, 100, true},
             {"no bundle id in front, a bundled app elsewhere", unnamed, mail, 101, false},
         }) {
        LaneInput input;
        input.scope = SwitcherScope::currentApp;
        input.frontApp = RunningApp{100, row.front, false};
        input.frontWindowID = 1;
        input.windows = {window(1, row.front, 100, "Front"), window(2, row.app, row.pid, "Other")};
        // The null rule means that no rule hides anything. The front window is left out in any
        // case, so the one entry that can remain is "Other".
        const auto listed = LanePlan::listable(input, nullptr);
        EXPECT_EQ(listed.size() == 1 && listed[0]->title == "Other", row.listed) << row.name;
    }
}

TEST(LaneBuilder, CurrentAppListsTheWindowsOfEveryProcessOfTheFrontApp) {
    const AppRef xterm{"xterm", "XTerm"};
    LaneInput input = desktop();
    input.scope = SwitcherScope::currentApp;
    // Three processes share one bundle id. Window 11 is in front and left out, 3 belongs to Mail,
    // and recency puts 13 before 12 although 12 is listed first.
    input.windows = {window(11, xterm, 110, "~"), window(12, xterm, 120, "make"),
                     window(13, xterm, 130, "vim"), window(3, mail, 20, "Inbox")};
    input.recency = {11, 13, 3, 12};
    input.frontWindowID = 11;
    input.frontApp = RunningApp{110, xterm, false};
    EXPECT_EQ(describe(LaneBuilder::build(input).sections), "Recent: 13,12");
}

TEST(LanePlan, ListableAppliesEveryWindowFilter) {
    struct Row {
        const char* name;
        // Receives the input and the candidate window, so a row can change the settings, the
        // window or both.
        std::function<void(LaneInput&, WindowInfo&)> change;
        bool listed;
    };
    // Shared by the rows on hidden apps. It marks the window alone; whether that matters is up to
    // showHiddenApps.
    auto hide = [](LaneInput&, WindowInfo& w) { w.isAppHidden = true; };
    for (const auto& row : std::vector<Row>{
             {"an ordinary window", [](LaneInput&, WindowInfo&) {}, true},
             {"the front window", [](LaneInput&, WindowInfo&w) { w.id = 1; }, false},
             {"an app never shown", [](LaneInput&i, WindowInfo&) { i.settings.neverShow = {mail}; },
              false},
             {"an app the rule hides",
              [](LaneInput&i, WindowInfo&) {
                  i.settings.rules = {rule(false, {})};
                  i.settings.rules[0].hidden = {mail};
              },
              false},
             {"an app a disabled rule hides",
              [](LaneInput&i, WindowInfo&) {
                  i.settings.rules = {rule(false, {})};
                  i.settings.rules[0].hidden = {mail};
                  // The rule still names Mail as hidden, but a disabled rule is not in force, so
                  // the window stays.
                  i.settings.rules[0].isEnabled = false;
              },
              true},
             {"minimised, shown", [](LaneInput&, WindowInfo&w) { w.isMinimized = true; }, true},
             {"minimised, not shown",
              [](LaneInput&i, WindowInfo&w) {
                  w.isMinimized = true;
                  i.settings.showMinimized = false;
              },
              false},
             {"of a hidden app, shown", hide, true},
             {"of a hidden app, not shown",
              [&](LaneInput&i, WindowInfo&w) {
                  hide(i, w);
                  i.settings.showHiddenApps = false;
              },
              false},
             {"minimised in a hidden app, minimised not shown",
              [&](LaneInput&i, WindowInfo&w) {
                  // The two filters are independent: a window that is minimised and also belongs
                  // to a hidden app must pass both, so switching off either setting drops it.
                  hide(i, w);
                  w.isMinimized = true;
                  i.settings.showMinimized = false;
              },
              false},
             {"minimised in a hidden app, both shown",
              [&](LaneInput&i, WindowInfo&w) {
                  hide(i, w);
                  w.isMinimized = true;
              },
              true},
             {"current app, another app",
              [](LaneInput&i, WindowInfo&) { i.scope = SwitcherScope::currentApp; }, false},
             {"current app, the front app's",
              [](LaneInput&i, WindowInfo&w) {
                  i.scope = SwitcherScope::currentApp;
                  // The candidate keeps process 20 while Safari runs as 10. It is listed because
                  // the bundle id matches.
                  w.app = safari;
              },
              true},
             {"current app without a front app",
              [](LaneInput&i, WindowInfo&w) {
                  i.scope = SwitcherScope::currentApp;
                  // The candidate matches Safari by app and by process, but with no front app
                  // there is no current app to compare with, and nothing is listed.
                  i.frontApp.reset();
                  w.app = safari;
                  w.pid = 10;
              },
              false},
             {"another Space, all Spaces", [](LaneInput&, WindowInfo&w) { w.spaceID = 200; }, true},
             {"another Space, current Space setting",
              [](LaneInput&i, WindowInfo&w) {
                  w.spaceID = 200;
                  // The setting and the switcher's scope ask for the current Space separately, and
                  // either one is enough to drop a window on Space 200.
                  i.settings.spaces = SpacesScope::currentSpace;
              },
              false},
             {"another Space, current-Space switcher",
              [](LaneInput&i, WindowInfo&w) {
                  w.spaceID = 200;
                  i.scope = SwitcherScope::currentSpace;
              },
              false},
             {"an unlisted Space stays",
              [](LaneInput&i, WindowInfo&w) {
                  // A Space that is not in the list cannot be shown to be another one, so the
                  // window stays. The same goes for a window without a Space and for an unknown
                  // display: missing knowledge keeps a window instead of hiding it.
                  w.spaceID = 999;
                  i.scope = SwitcherScope::currentSpace;
              },
              true},
             {"no Space stays",
              [](LaneInput&i, WindowInfo&w) {
                  w.spaceID.reset();
                  i.scope = SwitcherScope::currentSpace;
              },
              true},
             {"the first listing of a repeated Space decides",
              [](LaneInput&i, WindowInfo&w) {
                  w.spaceID = 200;
                  // Space 200 now appears twice, first as not current and then as current. The
                  // first entry counts, so the window is dropped.
                  i.spaces.push_back({200, "D1", 2, false, true});
                  i.scope = SwitcherScope::currentSpace;
              },
              false},
             {"another display than the pointer's",
              [](LaneInput&i, WindowInfo&) {
                  i.settings.displays = DisplaysScope::pointerDisplay;
                  // The candidate is on D1, so D2 as the pointer's display drops it and D1 keeps
                  // it.
                  i.pointerDisplayID = "D2";
              },
              false},
             {"the pointer's display",
              [](LaneInput&i, WindowInfo&) {
                  i.settings.displays = DisplaysScope::pointerDisplay;
                  i.pointerDisplayID = "D1";
              },
              true},
             {"pointer display unknown",
              [](LaneInput&i, WindowInfo&) { i.settings.displays = DisplaysScope::pointerDisplay; },
              true},
             {"window display unknown",
              [](LaneInput&i, WindowInfo&w) {
                  i.settings.displays = DisplaysScope::pointerDisplay;
                  i.pointerDisplayID = "D2";
                  w.displayID.reset();
              },
              true},
         }) {
        auto input = desktop();
        auto candidate = window(9, mail, 20, "Candidate");
        row.change(input, candidate);
        // The candidate is copied into the input, so this has to come after row.change, or the
        // row's edits to the window would be lost. Window 1 stays in as the front window.
        input.windows = {input.windows[0], candidate};
        // The plan here is a temporary that lives to the end of the full expression, long enough
        // for its rule to be passed to listable().
        const auto listed = LanePlan::listable(input, LanePlan(input).rule());
        EXPECT_EQ(listed.size() == 1 && listed[0]->title == "Candidate", row.listed) << row.name;
    }
}

TEST(LanePlan, OrderListsEachWindowOnceRecentFirst) {
    struct Row {
        std::vector<WindowNumber> windows;
        std::vector<WindowNumber> recency;
        std::vector<WindowNumber> order;
    };
    // Recent windows come first and the others follow as listed. In the third row 9 and 8 are
    // unknown and 3 is repeated, which leaves 3 and 2, and 1 is added at the end. In the last row
    // 6 moves to the front and the repeats of 4 and 5 fall away.
    for (const auto& row : std::vector<Row>{
             {{1, 2, 3}, {3, 1}, {3, 1, 2}},
             {{1, 2, 3}, {}, {1, 2, 3}},
             {{1, 2, 3}, {9, 3, 3, 8, 2, 3}, {3, 2, 1}},
             {{4, 5, 4, 6, 5}, {6}, {6, 4, 5}},
         }) {
        std::vector<WindowInfo> windows;
        for (auto id : row.windows)
            windows.push_back(window(id, mail, 20, ""));
        // Pointers are taken once `windows` is complete. Taken during the first loop they could
        // dangle, because push_back may move the elements.
        std::vector<const WindowInfo*> pointers;
        for (const auto& w : windows)
            pointers.push_back(&w);
        std::vector<WindowNumber> result;
        for (const auto* w : LanePlan::order(pointers, row.recency))
            result.push_back(w->id);
        EXPECT_EQ(result, row.order);
    }
}

TEST(LanePlan, RepeatedWindowKeepsItsFirstListing) {
    auto input = desktop();
    // Goes in ahead of the original window 3, titled "Inbox". Recency puts 3 first after the front
    // window, so ordered()[0] shows which of the two listings was kept.
    input.windows.insert(input.windows.begin() + 1, window(3, mail, 20, "First listing"));
    const LanePlan plan(input);
    ASSERT_FALSE(plan.ordered().empty());
    EXPECT_EQ(plan.ordered()[0]->title, "First listing");
    // Six different windows less the one in front.
    EXPECT_EQ(plan.ordered().size(), 5u);
}

TEST(LanePlan, PinnedAndLikelyItemsTakeOneWindowPerApp) {
    struct Row {
        const char* name;
        std::function<void(LaneInput&)> change;
        std::string lanes;
    };
    const AppRef gone{"com.example.gone", "Gone"};
    // Equal scores and reasons leave the order of the list as the sole guide, so the expected
    // items follow the order in which the apps are named.
    auto suggest = [](std::vector<AppRef> apps) {
        std::vector<Suggestion> list;
        for (const auto& app : apps)
            list.push_back({app.bundleID, 1, 1, SuggestionReason::oftenNext});
        return list;
    };
    for (const auto& row : std::vector<Row>{
             {"an always-next app that is pinned gives one item at its always-next place",
              [](LaneInput& i) {
                  // Xcode is both a next app and a pin and Notes a pin alone: 5 comes first, at
                  // its next-app place, and is not repeated after 4. Mail's window is already
                  // taken as the previous one.
                  i.settings.pins = {notes, xcode};
                  i.settings.rules = {rule(false, {xcode, mail})};
              },
              "Previous: 3 | Pinned: 5*,4* | Likely next: 6 | Recent: 2"},
             {"a pinned app whose only window is the previous one",
              [](LaneInput& i) { i.settings.pins = {mail}; },
              "Previous: 3 | Likely next: 6 | Recent: 4,5,2"},
             {"a pinned front app",
              [](LaneInput& i) {
                  // The app in front is skipped among the pins. Its other window, 2, is not lost
                  // but stays in Recent.
                  i.settings.pins = {safari, xcode};
              },
              "Previous: 3 | Pinned: 5* | Likely next: 6 | Recent: 4,2"},
             {"a pinned app without windows", [&](LaneInput& i) { i.settings.pins = {gone}; },
              "Previous: 3 | Likely next: 6 | Recent: 4,5,2"},
             {"three likely items skip an app without a window",
              [&](LaneInput& i) {
                  i.settings.likelyNextCount = 3;
                  i.settings.pins = {};
                  // The app without a window uses up none of the three places, so Music, Notes and
                  // Xcode fill them.
                  i.suggestions = suggest({music, gone, notes, xcode, safari});
              },
              "Previous: 3 | Likely next: 6,4,5 | Recent: 2"},
             {"a suggestion for the front app does not count",
              [&](LaneInput& i) {
                  i.settings.likelyNextCount = 2;
                  // Safari is in front and is passed over without costing a place, so both places
                  // go to Music and Notes.
                  i.suggestions = suggest({safari, music, notes});
              },
              "Previous: 3 | Pinned: 5* | Likely next: 6,4 | Recent: 2"},
             {"a suggestion for a pinned app is already taken",
              [&](LaneInput& i) {
                  // Pins are taken before suggestions. Xcode's window is gone by then and the
                  // place passes on to Music.
                  i.suggestions = suggest({xcode, music});
              },
              "Previous: 3 | Pinned: 5* | Likely next: 6 | Recent: 4,2"},
             {"a likely count above three stops at three",
              [&](LaneInput& i) {
                  // The setting asks for seven, yet the lane ends after 6, 4 and 5. Window 7 could
                  // have been a fourth item and goes to Recent instead, after 2 because it has no
                  // recency entry.
                  i.settings.likelyNextCount = 7;
                  i.settings.pins = {};
                  i.suggestions = suggest({music, notes, xcode, safari});
                  i.suggestions.push_back({safari.bundleID, 1, 1, {}});
                  i.windows.push_back(window(7, {"com.example.more", "More"}, 60, ""));
                  i.suggestions.push_back({"com.example.more", 1, 1, {}});
              },
              "Previous: 3 | Likely next: 6,4,5 | Recent: 2,7"},
             {"a pinned app's most recent window stands for it",
              [](LaneInput& i) {
                  i.windows.push_back(window(7, xcode, 40, "Second project"));
                  // Window 7 is more recent than 5, so it stands for Xcode among the pins. The
                  // lane takes one window per app, and 5 falls through to Recent.
                  i.recency = {1, 3, 4, 7, 5, 2, 6};
              },
              "Previous: 3 | Pinned: 7* | Likely next: 6 | Recent: 4,5,2"},
             {"a suggested app's most recent window stands for it",
              [&](LaneInput& i) {
                  i.windows.push_back(window(7, xcode, 40, "Second project"));
                  i.recency = {1, 3, 4, 7, 5, 2, 6};
                  i.settings.pins = {};
                  i.suggestions = suggest({xcode});
              },
              "Previous: 3 | Likely next: 7 | Recent: 4,5,2,6"},
             {"no likely items while learning rests",
              [](LaneInput& i) { i.suggestionsResting = true; },
              "Previous: 3 | Pinned: 5* | Recent: 4,2,6"},
             {"no likely items with learning off",
              [](LaneInput& i) { i.settings.learnFromSwitching = false; },
              "Previous: 3 | Pinned: 5* | Recent: 4,2,6"},
             {"a likely item is never marked pinned",
              [&](LaneInput& i) {
                  i.settings.pins = {};
                  i.suggestions = suggest({xcode});
              },
              "Previous: 3 | Likely next: 5 | Recent: 4,2,6"},
         }) {
        auto input = desktop();
        // Keeps the tabs lane out of the expected text, which is about windows here. It is set
        // before row.change, so a row could still override it.
        input.settings.tabPlacement = TabPlacement::searchOnly;
        row.change(input);
        EXPECT_EQ(describe(LaneBuilder::build(input).sections), row.lanes) << row.name;
    }
}

TEST(LanePlan, MostUsedOrderIsStableForEqualUse) {
    const AppRef a{"a", "A"}, b{"b", "B"}, c{"c", "C"};
    LaneInput input;
    input.windows = {window(1, a, 1, ""), window(2, b, 2, ""), window(3, c, 3, ""),
                     window(4, a, 1, ""), window(5, b, 2, "")};
    input.recency = {1, 2, 3, 4, 5};
    input.appUse = {{"a", 5}, {"b", 5}, {"c", 9}};
    input.settings.arrange = ArrangeMode::mostUsed;
    const LanePlan plan(input);
    // Holds the window numbers already placed in other lanes. Window 5 is marked as taken and must
    // not come back in the remaining ones.
    LanePlan::Taken taken{5};
    std::vector<WindowNumber> order;
    for (const auto* w : plan.remaining(taken))
        order.push_back(w->id);
    // Window 3 leads with a use of 9. Apps a and b tie at 5, so their windows keep the recency
    // order 1, 2, 4 and are not grouped by app.
    EXPECT_EQ(order, (std::vector<WindowNumber>{3, 1, 2, 4}));

    // NaN compares false with everything and would upset a sort, so it has to count as no use,
    // like the missing entry of b. The negative use of c ranks below that and puts window 3 last.
    input.appUse = {{"a", std::numeric_limits<double>::quiet_NaN()}, {"c", -1}};
    order.clear();
    for (const auto* w : LanePlan(input).remaining({}))
        order.push_back(w->id);
    EXPECT_EQ(order, (std::vector<WindowNumber>{1, 2, 4, 5, 3}));

    // Enough windows of equal use that an unstable sort would mix them up.
    input.windows.clear();
    input.recency.clear();
    for (WindowNumber id = 1; id <= 60; ++id) {
        input.windows.push_back(window(id, id % 2 ? a : b, 1, ""));
        // Inserting at the front makes the highest number the most recent, the reverse of the
        // order in `windows`. The expected run from 60 down to 1 can therefore come from recency
        // alone.
        input.recency.insert(input.recency.begin(), id);
    }
    // Has no recency entry, yet comes first, because its app's use of 9 outweighs the 5 of the
    // others.
    input.windows.push_back(window(61, c, 3, ""));
    input.appUse = {{"a", 5}, {"b", 5}, {"c", 9}};
    std::vector<WindowNumber> expected{61};
    for (WindowNumber id = 60; id >= 1; --id)
        expected.push_back(id);
    order.clear();
    for (const auto* w : LanePlan(input).remaining({}))
        order.push_back(w->id);
    EXPECT_EQ(order, expected);
}

TEST(LanePlan, PlaceLabelsNameTheDisplayOrTheSpace) {
    struct Row {
        const char* name;
        // Display of the front window, against which the other window's display is judged. When it
        // is missing, the first entry of `displays` takes its place.
        std::optional<DisplayID> frontDisplay;
        std::vector<DisplayID> displays;
        std::optional<DisplayID> windowDisplay;
        std::optional<SpaceID> windowSpace;
        std::optional<std::string> label;
    };
    // A different listed display decides first and is numbered by its position from 1, so D2 gives
    // "Display 2". Otherwise the Space decides: "Full screen", or "Desktop" with its number when
    // it is not the current one. A Space that is current, unlisted or without a number gives no
    // label.
    for (const auto& row : std::vector<Row>{
             {"same display, current Space", "D1", {"D1", "D2"}, "D1", 100, std::nullopt},
             {"another display", "D1", {"D1", "D2"}, "D2", 100, "Display 2"},
             {"the display wins over a full-screen Space",
              "D1",
              {"D1", "D2"},
              "D2",
              300,
              "Display 2"},
             {"full-screen Space on the front display",
              "D1",
              {"D1", "D2"},
              "D1",
              300,
              "Full screen"},
             {"another desktop", "D1", {"D1", "D2"}, "D1", 200, "Desktop 2"},
             {"a desktop without a number", "D1", {"D1", "D2"}, "D1", 400, std::nullopt},
             {"an unlisted Space", "D1", {"D1", "D2"}, "D1", 999, std::nullopt},
             {"no Space", "D1", {"D1", "D2"}, "D1", std::nullopt, std::nullopt},
             {"no front display: the first listed is the reference",
              std::nullopt,
              {"D1", "D2"},
              "D2",
              100,
              "Display 2"},
             {"no front display, on the first listed",
              std::nullopt,
              {"D1", "D2"},
              "D1",
              200,
              "Desktop 2"},
             {"no reference at all", std::nullopt, {}, "D2", 200, "Desktop 2"},
             {"an unlisted window display", "D1", {"D1", "D2"}, "D9", 300, "Full screen"},
             {"the front window on the second display", "D2", {"D1", "D2"}, "D1", 100, "Display 1"},
             {"a repeated display counts at its first position",
              "D1",
              {"D1", "D2", "D2"},
              "D2",
              100,
              "Display 2"},
         }) {
        auto input = desktop();
        // windows[0] is window 1, the front window, so this sets the display that the plan
        // measures from.
        input.windows[0].displayID = row.frontDisplay;
        input.displayIDs = row.displays;
        input.spaces = {{100, "D1", 1, false, true},
                        {200, "D1", 2, false, false},
                        {300, "D1", std::nullopt, true, false},
                        {400, "D1", std::nullopt, false, false}};
        // The window is not added to the input: the label depends on the window passed in and on
        // the plan's displays and Spaces.
        auto w = window(9, mail, 20, "");
        w.displayID = row.windowDisplay;
        w.spaceID = row.windowSpace;
        EXPECT_EQ(LanePlan(input).placeLabel(w), row.label) << row.name;
    }
}

TEST(LanePlan, TabsSectionShowsRecentTabsWithTheirCount) {
    struct Row {
        const char* name;
        std::function<void(LaneInput&)> change;
        // nullopt means that there is no section at all, as opposed to a section without items.
        std::optional<std::string> caption;
        std::vector<std::string> items;
    };
    // Tab 0 is the one in view and is not listed, so tabs(6) gives five items. Tab 3 is active in
    // another window and has to be listed with the rest.
    auto tabs = [](int count) {
        std::vector<TabInfo> list{tab("0", true, 0)};
        for (int i = 1; i < count; ++i)
            list.push_back(tab(std::to_string(i), i == 3, 1));
        return list;
    };
    // The count appears when tabs are cut off, and its total includes the tab in view: seven tabs
    // leave six to show, five fit, and the caption says 5 of 7. With six tabs all five others fit
    // and the caption stays plain.
    for (const auto& row : std::vector<Row>{
             {"more tabs than the lane holds",
              [&](LaneInput& i) { i.tabs = tabs(7); },
              "Safari tabs \u00b7 5 most recent of 7",
              {"t1", "t2", "t3", "t4", "t5"}},
             {"as many tabs as the lane holds",
              [&](LaneInput& i) { i.tabs = tabs(6); },
              "Safari tabs",
              {"t1", "t2", "t3", "t4", "t5"}},
             {"three per app",
              [&](LaneInput& i) {
                  i.tabs = tabs(5);
                  i.settings.tabsPerApp = 3;
              },
              "Safari tabs \u00b7 3 most recent of 5",
              {"t1", "t2", "t3"}},
             {"only the tab in view", [&](LaneInput& i) { i.tabs = tabs(1); }, std::nullopt, {}},
             {"a repeated tab counts once",
              [&](LaneInput& i) {
                  i.tabs = tabs(6);
                  // Repeats the key of a tab already there. Counted again it would make a sixth
                  // tab to show, and the caption would gain a count.
                  i.tabs.push_back(tab("2"));
              },
              "Safari tabs",
              {"t1", "t2", "t3", "t4", "t5"}},
             {"not a tab app",
              [&](LaneInput& i) {
                  i.tabs = tabs(3);
                  i.settings.tabApps = {mail};
              },
              std::nullopt,
              {}},
             {"tabs switched off",
              [&](LaneInput& i) {
                  i.tabs = tabs(3);
                  i.settings.showTabs = false;
              },
              std::nullopt,
              {}},
             {"no front app",
              [&](LaneInput& i) {
                  i.tabs = tabs(3);
                  i.frontApp.reset();
              },
              std::nullopt,
              {}},
             {"no tabs per app",
              [&](LaneInput& i) {
                  i.tabs = tabs(3);
                  i.settings.tabsPerApp = 0;
              },
              std::nullopt,
              {}},
         }) {
        auto input = desktop();
        row.change(input);
        const auto section = LanePlan(input).tabsSection();
        // Checked with ASSERT because the lines below dereference both optionals; a mismatch ends
        // the test before that.
        ASSERT_EQ(section.has_value(), row.caption.has_value()) << row.name;
        if (!section)
            continue;
        EXPECT_EQ(section->caption, *row.caption) << row.name;
        EXPECT_EQ(describeAll(section->items), row.items) << row.name;
        for (const auto& item : section->items) {
            EXPECT_EQ(item.lane, Lane::tabs);
            EXPECT_EQ(item.app, safari);
            EXPECT_EQ(item.host, std::get<TabTarget>(item.target).key.id + ".example.com");
        }
    }
}

TEST(LanePlan, WindowlessAppsFollowTheirFilters) {
    struct Row {
        const char* name;
        std::function<void(LaneInput&)> change;
        std::vector<std::string> items;
    };
    // The current-app switcher lists no windowless apps. A hidden app is listed while hidden apps
    // are shown, and the front app and a repeated process are left out.
    for (const auto& row : std::vector<Row>{
             {"listed", [](LaneInput&) {}, {"a70", "a71"}},
             {"switched off", [](LaneInput& i) { i.settings.showWindowlessApps = false; }, {}},
             {"hidden apps not shown",
              [](LaneInput& i) { i.settings.showHiddenApps = false; },
              {"a70"}},
             {"never shown",
              [](LaneInput& i) {
                  i.settings.neverShow = {{"t.two", "Two"}};
              },
              {"a70"}},
             {"current app", [](LaneInput& i) { i.scope = SwitcherScope::currentApp; }, {}},
             {"the front app and repeats are left out",
              [](LaneInput& i) {
                  i.windowlessApps.push_back({10, safari, false});
                  i.windowlessApps.push_back(i.windowlessApps[0]);
              },
              {"a70", "a71"}},
         }) {
        auto input = desktop();
        input.settings.showWindowlessApps = true;
        // The last field marks a hidden app. Only process 71 has it, so the two rows that drop
        // "a71" do so for different reasons: the hidden flag in one, the never-show list in the
        // other.
        input.windowlessApps = {{70, {"t.one", "One"}, false}, {71, {"t.two", "Two"}, true}};
        row.change(input);
        const auto items = LanePlan(input).windowlessItems();
        EXPECT_EQ(describeAll(items), row.items) << row.name;
        // Holds for the rows that keep both apps. The second item shows that the name becomes the
        // title, the hidden flag is passed on and the lane is Recent.
        if (items.size() == 2) {
            EXPECT_EQ(items[1].title, "Two");
            EXPECT_TRUE(items[1].isAppHidden);
            EXPECT_EQ(items[1].lane, Lane::recent);
        }
    }
}

TEST(LanePlan, TabAppNameComesFromSettingsWindowsFrontAppOrBundleID) {
    auto input = desktop();
    // Chrome is named in the settings and by a window with different texts, which shows that the
    // settings win. Brave is known from a window alone and Vivaldi from the front app alone; an
    // app known nowhere falls back to its bundle id.
    input.settings.tabApps = {{"com.google.Chrome", "Chrome (settings)"}};
    input.windows.push_back(window(8, {"com.google.Chrome", "Chrome (window)"}, 80, ""));
    input.windows.push_back(window(9, {"com.brave.Browser", "Brave"}, 90, ""));
    input.frontApp = RunningApp{95, {"com.vivaldi", "Vivaldi"}, false};
    const LanePlan plan(input);
    auto nameFor = [&](std::string bundleID) {
        TabInfo t;
        t.key = {std::move(bundleID), "1"};
        return plan.appName(t);
    };
    EXPECT_EQ(nameFor("com.google.Chrome"), "Chrome (settings)");
    EXPECT_EQ(nameFor("com.brave.Browser"), "Brave");
    EXPECT_EQ(nameFor("com.vivaldi"), "Vivaldi");
    EXPECT_EQ(nameFor("org.unknown"), "org.unknown");
}

TEST(LaneBuilder, ItemsCarryTheFieldsOfTheirWindowTabOrApp) {
    auto input = desktop();
    input.displayIDs = {"D1", "D2"};
    // Moves the previous window to the second display, so its item must be labelled "Display 2".
    // The front window stays on D1.
    input.windows[2].displayID = "D2";
    input.windows[3].isMinimized = true;
    input.windows[3].isAppHidden = true;
    input.settings.showWindowlessApps = true;
    const AppRef tool{"t.one", "One"};
    input.windowlessApps = {{70, tool, true}};
    // Builds an expected item with the common fields and lets `extra` set the rest. Whatever is
    // not set keeps its default, so comparing whole items also catches a field filled in where it
    // should be empty, such as a reason on a pinned window.
    auto made = [](SwitcherTarget target, Lane lane, const AppRef& app, ProcessID pid,
                   std::string title, const std::function<void(SwitcherItem&)>& extra) {
        SwitcherItem item;
        item.target = std::move(target);
        item.lane = lane;
        item.app = app;
        item.pid = pid;
        item.title = std::move(title);
        extra(item);
        return item;
    };
    const SwitcherTarget tabB = TabTarget{{safari.bundleID, "b"}};
    auto tabHost = [](SwitcherItem& i) { i.host = "b.example.com"; };
    // Shared by the lane row and the search row for Xcode: the star and the label from Space 200
    // must be the same in both, and just the lane differs.
    auto pinnedOnDesktop2 = [](SwitcherItem& i) {
        i.isPinned = true;
        i.placeLabel = "Desktop 2";
    };
    struct Row {
        const char* name;
        bool search;
        SwitcherItem expected;
    };
    for (const auto& row : std::vector<Row>{
             {"the previous window, on another display", false,
              made(WindowTarget{3}, Lane::previous, mail, 20, "Inbox",
                   [](SwitcherItem& i) { i.placeLabel = "Display 2"; })},
             {"a pinned window on another desktop", false,
              made(WindowTarget{5}, Lane::pinned, xcode, 40, "Project", pinnedOnDesktop2)},
             {"a likely window with its reason", false,
              made(WindowTarget{6}, Lane::likelyNext, music, 50, "Library",
                   [](SwitcherItem& i) { i.reason = SuggestionReason::usuallyNext; })},
             {"a minimised window of a hidden app", false,
              made(WindowTarget{4}, Lane::recent, notes, 30, "Todo",
                   [](SwitcherItem& i) {
                       i.isMinimized = true;
                       i.isAppHidden = true;
                   })},
             {"a tab of the front app", false,
              made(tabB, Lane::tabs, safari, 10, "Tab b", tabHost)},
             {"a hidden app without windows", false,
              made(AppTarget{70}, Lane::recent, tool, 70, "One",
                   [](SwitcherItem& i) { i.isAppHidden = true; })},
             {"a window among the search candidates", true,
              made(WindowTarget{5}, Lane::results, xcode, 40, "Project", pinnedOnDesktop2)},
             {"a tab among the search candidates", true,
              made(tabB, Lane::results, safari, 10, "Tab b", tabHost)},
         }) {
        const auto items =
            row.search ? LaneBuilder::searchCandidates(input) : LaneBuilder::build(input).items();
        // Looks the item up by its target, so the rows do not depend on positions. The ASSERT
        // below stops the test before an iterator at the end is dereferenced.
        auto found = std::find_if(items.begin(), items.end(), [&](const SwitcherItem& item) {
            return item.target == row.expected.target;
        });
        ASSERT_NE(found, items.end()) << row.name;
        EXPECT_EQ(*found, row.expected) << row.name;
    }
}

TEST(LaneBuilder, SearchCandidatesListLanesThenEveryTabThenWindowlessApps) {
    auto input = desktop();
    input.settings.showWindowlessApps = true;
    input.windowlessApps = {{70, {"t.one", "One"}, false}};
    TabInfo other;
    other.key = {"com.google.Chrome", "x"};
    other.title = "Elsewhere";
    // Search takes its tabs from allTabs, while the tabs lane uses `tabs`, which still holds a, b
    // and c here. So c is missing from the candidates, and a, though in view, is included.
    input.allTabs = {tab("a", true, 0), tab("b"), other};
    const auto candidates = LaneBuilder::searchCandidates(input);
    // Windows come in lane order, previous, pinned, likely and then recent; the tabs follow, and
    // the app without windows comes last.
    EXPECT_EQ(describeAll(candidates),
              (std::vector<std::string>{"3", "5*", "6", "4", "2", "ta", "tb", "tx", "a70"}));
    for (const auto& item : candidates)
        EXPECT_EQ(item.lane, Lane::results);
    // No setting, window or front app names this app, so the bundle id doubles as its name.
    EXPECT_EQ(candidates[7].app, (AppRef{"com.google.Chrome", "com.google.Chrome"}));
    EXPECT_EQ(candidates[5].app, safari);
    EXPECT_EQ(candidates[5].host, "a.example.com");
    // Candidate 2 is window 6 from the likely lane. Its lane is now `results`, but the reason for
    // suggesting it is kept.
    EXPECT_EQ(candidates[2].reason, SuggestionReason::usuallyNext);
}
