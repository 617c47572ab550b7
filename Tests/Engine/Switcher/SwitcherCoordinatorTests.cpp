// The coordinator over a real registry, learning service, takeover controller and session, with
// recording fakes at every edge.

#include "Engine/Switcher/SwitcherCoordinator.h"

#include "Foundation/Calendar.h"
#include "Foundation/MainQueue.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Tests/Support/FakeNativeSwitcher.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/FakeSecureInput.h"
#include "Tests/Support/FakeSwitcherGuard.h"
#include "Tests/Support/FakeTriggerSource.h"
#include "Tests/Support/FakeWindowFocusing.h"
#include "Tests/Support/FakeWindowOutliner.h"
#include "Tests/Support/FakeWindowRegistryHarness.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/SessionHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using State = SwitchSession::State;

namespace {

// Runs a SwitcherCoordinator from a shortcut press, a menu command or a registry event through to
// the focusing, tab, outline and saving calls that come out. CoordinatorHarness wires it to the
// fakes, several of which write to one journal, so order can be compared across separate parts.
// Tests first set permissions, settings and windows, then call start(), which makes the first
// takeover decision and the first read, and then drive press(), showSwitcher() or the session
// itself. Delayed work waits on a test clock and queue that the tests advance themselves.
class PlainDisplay final : public DisplayAccessibilityReading {
public:
    bool reduceMotion() const override { return false; }
    bool increaseContrast() const override { return false; }
};

// The pointer stays on one display, whose id the planner input test expects back.
class FixedPointer final : public PointerLocating {
public:
    std::optional<DisplayID> pointerDisplayID() const override { return DisplayID("D1"); }
};

// The number is the process id, and the name ends up in the bundle id: the expectations below
// speak of com.example.Alpha with pid 1.
const RunningApp alpha = runningApp(1, "Alpha");
const RunningApp beta = runningApp(2, "Beta");

// Alpha (front, windows 11 and 12) and Beta (window 21), all on the first display's current
// Space; onboarding done, Accessibility granted and the shortcut held unless a test says
// otherwise.
struct CoordinatorHarness {
    // Prepares the world but does not start the coordinator, so a test can still change settings,
    // permissions and windows. betaWindowless leaves Beta running without a window; habits fills
    // the habit store before the learning service is built on it.
    explicit CoordinatorHarness(bool betaWindowless = false,
                                std::optional<HabitData> habits = std::nullopt)
        : learning(keep(std::make_unique<InMemoryHabitStore>(std::move(habits))), settings,
                   reg.dates, platform::Calendar("UTC")) {
        reg.addApp(alpha, {readWindow(11, "a1"), readWindow(12, "a2")});
        if (betaWindowless) {
            reg.addApp(beta, {});
            reg.list({listedWindow(11, 1), listedWindow(12, 1)});
            // Beta has no window in either the app's own reading or the desktop listing. This
            // setting is what still lets it appear, as an app item.
            settings.value.showWindowlessApps = true;
        } else {
            reg.addApp(beta, {readWindow(21, "b1")});
            reg.list({listedWindow(11, 1), listedWindow(12, 1), listedWindow(21, 2)});
        }
        // Command counts as held, so a press opens a session that waits. With no modifier held, a
        // press switches at once, as the quickTap row shows.
        keys.modifiers = command;
        reg.events.frontmost = 1;
        reg.reading.focused[1] = 11;
        settings.value.hasCompletedOnboarding = true;
        permissions.granted.accessibility = true;
        // The fakes keep a pointer to the journal and the tab callbacks below capture this, so a
        // harness has to stay where it was built.
        native.journal = &journal;
        guardian.journal = &journal;
        triggers.journal = &journal;
        keys.journal = &journal;
        focusing.journal = &journal;

        SwitcherCoordinator::TabSource tabs;
        // Another bundle id gets an empty list, so otherTabs can reach the coordinator only
        // through the callback for all tabs.
        tabs.tabs = [this](const std::string& bundleID) {
            return bundleID == alpha.app.bundleID ? alphaTabs : std::vector<TabInfo>{};
        };
        tabs.all = [this] {
            auto all = alphaTabs;
            all.insert(all.end(), otherTabs.begin(), otherTabs.end());
            return all;
        };
        tabs.activate = [this](const TabKey& key) { journal.push_back("tab.activate " + key.id); };
        tabs.refresh = [this](const std::string& bundleID, ProcessID pid) {
            journal.push_back("tabs.refresh " + bundleID + " " + std::to_string(pid));
        };
        tabs.forget = [this](const std::optional<std::string>& bundleID) {
            // A forget that names no app is logged with "-", which keeps it apart from one for a
            // single app.
            journal.push_back("tabs.forget " + bundleID.value_or("-"));
        };
        coordinator = std::make_unique<SwitcherCoordinator>(SwitcherCoordinator::Dependencies{
            *reg.registry, learning, takeover, triggers, keys, focusing, acting, outliner,
            secureInput, display, pointer, settings, std::move(tabs), queue, 14});
    }

    // Calls the handler that start() installs. A failed ASSERT leaves just this helper, so after a
    // press without a handler the calling test is marked failed but runs on.
    void press(const platform::UUID& id) {
        ASSERT_TRUE(triggers.onTrigger());
        triggers.onTrigger()(id);
    }
    std::vector<std::string> entries(const std::string& prefix) const {
        return entries(std::vector<std::string>{prefix});
    }
    // Keeps journal order and takes an entry once, even if several prefixes fit. rfind with
    // position 0 can match only at the start of the entry. The dot matters: "tab." picks
    // "tab.activate 4" but not "tabs.refresh".
    std::vector<std::string> entries(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> result;
        for (const auto& entry : journal)
            if (std::any_of(prefixes.begin(), prefixes.end(),
                            [&](const auto& prefix) { return entry.rfind(prefix, 0) == 0; }))
                result.push_back(entry);
        return result;
    }
    // Focusing and tab activation, in the order they were asked for.
    std::vector<std::string> switches() const { return entries({"focus", "activate", "tab."}); }
    // The app comes to the front with its window focused, as the event source reports it.
    void bringToFront(ProcessID pid, WindowNumber window) {
        // The fakes are changed before the event goes out, so whatever reads them while handling
        // it finds the new state.
        reg.events.frontmost = pid;
        reg.reading.focused[pid] = window;
        reg.send(WindowEvent{AppActivated{pid}});
    }
    // Notes the raw pointer before ownership passes on, so tests can load what was saved. The
    // pointer is good for as long as the learning service keeps the store.
    std::unique_ptr<HabitStoring> keep(std::unique_ptr<InMemoryHabitStore> store) {
        habits = store.get();
        return store;
    }

    // Declared first and so destroyed last, after the fakes and the coordinator that write to it.
    std::vector<std::string> journal;
    RegistryHarness reg;
    StaticSettings settings;
    // Owned by the learning service.
    InMemoryHabitStore* habits = nullptr;
    // Has to stay below habits. Its initialiser calls keep(), which sets that pointer; a habits
    // declared later would then be put back to null by its own initialiser.
    LearningService learning;
    FakeNativeSwitcher native;
    FakeSwitcherGuard guardian;
    FakeTriggerSource triggers;
    FakePermissions permissions;
    FakeSecureInput secureInput;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    // Takes the fakes, the settings and the queue declared above, so it cannot move ahead of them.
    TakeoverController takeover{native,      guardian, triggers, permissions,
                                secureInput, settings, queue};
    RecordingKeySource keys;
    FakeWindowFocusing focusing;
    FakeWindowActing acting;
    FakeWindowOutliner outliner;
    PlainDisplay display;
    FixedPointer pointer;
    std::vector<TabInfo> alphaTabs;
    std::vector<TabInfo> otherTabs;
    // Declared last and so destroyed first, while the parts it was given still exist.
    std::unique_ptr<SwitcherCoordinator> coordinator;
};

// Fills in the target and the process only, which is enough for tests that hand a finished choice
// straight to the session.
SwitcherItem itemOf(SwitcherTarget target, ProcessID pid) {
    SwitcherItem item;
    item.target = std::move(target);
    item.pid = pid;
    return item;
}

TabInfo tabOf(const RunningApp& app, const std::string& id, const std::string& title) {
    return {{app.app.bundleID, id}, app.pid, title, "www.example.com", 0, 0, false};
}

// Beta has followed Alpha often enough to be suggested from it.
HabitData alphaThenBeta() {
    auto data = HabitData::fresh(Date{1000});
    // Six passages from Alpha to Beta; the planner input test expects them to make Beta a
    // suggestion and to count as having learned enough.
    data.transitions[alpha.app.bundleID][beta.app.bundleID] = 6;
    data.appUse = {{alpha.app.bundleID, 3}, {beta.app.bundleID, 6}};
    return data;
}

// Flattens the sections in layout order, so comparing the result also catches an item that is
// listed twice.
std::vector<SwitcherTarget> targetsOf(const SwitcherLayout& layout) {
    std::vector<SwitcherTarget> targets;
    for (const auto& item : layout.items())
        targets.push_back(item.target);
    return targets;
}

constexpr std::uint16_t slashKey = 44;
constexpr std::uint16_t returnKey = 36;

} // namespace

// The shortcuts are live before the first read of every window, which takes long on a busy
// desktop: the system switcher forced on and the decision that registers them come first, the
// front app's tabs after the read.
TEST(SwitcherCoordinatorStart, RestoresAndTakesOverBeforeTheFirstReadThenRefreshesTabs) {
    CoordinatorHarness h;
    // Constructing the coordinator installs no handler; that is left to start().
    EXPECT_FALSE(h.triggers.onTrigger());
    std::optional<std::size_t> readsWhenDeciding;
    auto watch = h.takeover.objectWillChange.sink([&] {
        // Keeps the count from the first announcement only, so later ones cannot hide an early
        // read. The sink has to be attached before start(), which makes the decision.
        if (!readsWhenDeciding)
            readsWhenDeciding = h.reg.reading.reads.size();
    });
    h.coordinator->start();

    EXPECT_EQ(h.reg.events.starts, 1);
    EXPECT_TRUE(h.reg.events.onEvent());
    // Windows 11, 12 and 21, which shows that the first full read did happen within start().
    EXPECT_EQ(h.reg.registry->windows().size(), 3u);
    EXPECT_TRUE(h.triggers.onTrigger());
    // An announcement that never came leaves the optional empty, and that is unequal to 0 as well.
    EXPECT_EQ(readsWhenDeciding, 0u) << "no app was read before the shortcuts were registered";
    const auto nativeOn = std::find(h.journal.begin(), h.journal.end(), "native.on");
    const auto registered = std::find(h.journal.begin(), h.journal.end(), "register");
    const auto refresh =
        std::find(h.journal.begin(), h.journal.end(), "tabs.refresh com.example.Alpha 1");
    // Without these checks a lost refresh entry would be end(), and the less-than below would hold
    // by accident.
    ASSERT_NE(refresh, h.journal.end());
    ASSERT_NE(nativeOn, h.journal.end());
    ASSERT_NE(registered, h.journal.end());
    EXPECT_LT(nativeOn, registered);
    EXPECT_LT(registered, refresh);
    EXPECT_EQ(h.takeover.state(), TakeoverController::State::answering);
    // One refresh for the whole start, however many changes the first read brought.
    EXPECT_EQ(h.entries("tabs.refresh").size(), 1u);
}

TEST(SwitcherCoordinatorStart, RegistryChangesKeepTheFrontAppsTabsFresh) {
    CoordinatorHarness h;
    h.coordinator->start();
    // Drops the refresh made by start(), so that the checks below see later entries alone.
    h.journal.clear();

    // A change with the same front pair refreshes nothing.
    h.reg.send(WindowEvent{WindowMovedOrResized{12}});
    EXPECT_TRUE(h.entries("tabs.").empty());

    // Only the front window's title changed: its tabs are read again.
    h.reg.reading.titles[11] = "a1 renamed";
    h.reg.send(WindowEvent{TitleChanged{11}});
    EXPECT_EQ(h.entries("tabs.refresh"),
              std::vector<std::string>{"tabs.refresh com.example.Alpha 1"});

    // Beta quits: its tabs are dropped at the next change.
    h.journal.clear();
    // Position 1 is Beta, which the harness added after Alpha. The app leaves the list before the
    // event reports that it ended.
    h.reg.events.apps.erase(h.reg.events.apps.begin() + 1);
    h.reg.send(WindowEvent{AppTerminated{2}});
    EXPECT_EQ(h.entries("tabs.forget"), std::vector<std::string>{"tabs.forget com.example.Beta"});
}

// MARK: - Presses and the takeover state

struct GateRow {
    // The defaults describe the case in which a press is answered, so the first row needs nothing
    // but its name.
    const char* name;
    bool paused = false;
    bool accessibility = true;
    bool secureInput = false;
    bool onboarded = true;
    // False presses an id that belongs to none of the switchers.
    bool known = true;
    State state = State::armed;
    // Set where the press leads straight to a focusing call and leaves no open session.
    bool switchedAtOnce = false;
};

void PrintTo(const GateRow& row, std::ostream* os) {
    *os << row.name;
}

class SwitcherCoordinatorGate : public ::testing::TestWithParam<GateRow> {};

TEST_P(SwitcherCoordinatorGate, PressOpensOnlyWhileAnswering) {
    const auto& row = GetParam();
    CoordinatorHarness h;
    // The conditions are in place before start(), so its first takeover decision already meets
    // them.
    h.takeover.setPaused(row.paused);
    h.settings.value.hasCompletedOnboarding = row.onboarded;
    h.permissions.granted.accessibility = row.accessibility;
    h.secureInput.enabled = row.secureInput;
    h.coordinator->start();
    h.focusing.calls.clear();

    // The current-app switcher's Command-backtick is answered even under secure input.
    h.press(row.known ? SwitcherConfig::currentAppID() : sampleUUID(77));

    EXPECT_EQ(h.coordinator->session().state(), row.state);
    // The state alone cannot tell a refused press from one that switched at once, as both end
    // idle; the focusing calls can.
    EXPECT_EQ(!h.focusing.calls.empty(), row.switchedAtOnce)
        << ::testing::PrintToString(h.focusing.calls);
    h.coordinator->stop();
}

// The values follow the order of the members: paused, accessibility, secureInput, onboarded,
// known, state, switchedAtOnce. Of the five idle rows just secureInput expects a focusing call;
// the other four are refusals.
INSTANTIATE_TEST_SUITE_P(
    Rows, SwitcherCoordinatorGate,
    ::testing::Values(GateRow{"answering"},
                      GateRow{"paused", true, true, false, true, true, State::idle},
                      GateRow{"notOnboarded", false, true, false, false, true, State::idle},
                      GateRow{"noAccessibility", false, false, false, true, true, State::idle},
                      GateRow{"secureInput", false, true, true, true, true, State::idle, true},
                      GateRow{"unknownSwitcher", false, true, false, true, false, State::idle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwitcherCoordinatorMenu, ShowSwitcherIgnoresPauseButNotOnboardingAccessOrSecureInput) {
    struct Row {
        const char* name;
        bool paused, onboarded, accessibility, secure;
        State state;
    };
    // Compare the press table: pause blocks a press but lets the menu open a sticky session, while
    // secure input blocks the menu although a press of the current-app switcher still switches.
    for (const Row& row : {Row{"paused", true, true, true, false, State::sticky},
                           Row{"notOnboarded", false, false, true, false, State::idle},
                           Row{"noAccessibility", false, true, false, false, State::idle},
                           Row{"secureInput", false, true, true, true, State::idle}}) {
        SCOPED_TRACE(row.name);
        // A new harness for each row, so that no takeover state carries over from the row before.
        CoordinatorHarness h;
        h.takeover.setPaused(row.paused);
        h.settings.value.hasCompletedOnboarding = row.onboarded;
        h.permissions.granted.accessibility = row.accessibility;
        h.secureInput.enabled = row.secure;
        h.coordinator->start();
        h.coordinator->showSwitcher();
        EXPECT_EQ(h.coordinator->session().state(), row.state);
        if (row.state == State::sticky) {
            // The id is read through an optional, which has to hold a switcher first.
            ASSERT_TRUE(h.coordinator->session().switcher());
            EXPECT_EQ(h.coordinator->session().switcher()->id, SwitcherConfig::allWindowsID());
        }
        h.coordinator->stop();
    }
}

TEST(SwitcherCoordinatorMenu, OpensTheStoredAllWindowsSwitcherElseTheBuiltInOne) {
    // Carries the id of the built-in all-windows switcher but its own shortcut, so comparing whole
    // configs tells which of the two was opened.
    const SwitcherConfig custom{SwitcherConfig::allWindowsID(), SwitcherScope::allWindows,
                                Shortcut{48, ModifierSet::option}};
    struct Row {
        const char* name;
        std::vector<SwitcherConfig> stored;
        SwitcherConfig opened;
    };
    // In the first row the custom switcher comes second, so simply taking the first stored entry
    // would fail. In the second row nothing fits and the built-in one has to step in.
    for (const Row& row :
         {Row{"stored", {SwitcherConfig::currentApp(), custom}, custom},
          Row{"noneStored", {SwitcherConfig::currentApp()}, SwitcherConfig::allWindows()}}) {
        SCOPED_TRACE(row.name);
        CoordinatorHarness h;
        h.settings.value.switchers = row.stored;
        h.coordinator->start();
        h.coordinator->showSwitcher();
        EXPECT_EQ(h.coordinator->session().state(), State::sticky);
        EXPECT_EQ(h.coordinator->session().switcher(), row.opened);
        h.coordinator->stop();
    }
}

// MARK: - Switching and acting

TEST(SwitcherCoordinatorSwitch, EachTargetKindGoesToItsFocusingCall) {
    CoordinatorHarness h;
    h.coordinator->start();
    h.journal.clear();

    // Hands finished choices directly to the session, so no switcher has to be open.
    h.coordinator->session().complete(itemOf(TabTarget{TabKey{"com.example.Alpha", "4"}}, 1));
    h.coordinator->session().complete(itemOf(AppTarget{2}, 2));
    // Changed for the last choice only: its call ends in "all", where the tests that leave the
    // setting alone expect "only".
    h.settings.value.focusOnlyChosenWindow = false;
    h.coordinator->session().complete(itemOf(WindowTarget{21}, 2));

    // The tab's app comes forward before the tab directory is asked for the tab.
    EXPECT_EQ(h.focusing.calls,
              (std::vector<std::string>{"activate 1", "activate 2", "focus 21 pid 2 all"}));
    const auto activate = std::find(h.journal.begin(), h.journal.end(), "activate 1");
    const auto tab = std::find(h.journal.begin(), h.journal.end(), "tab.activate 4");
    // Checked first, since an entry that was never logged would be end() and still satisfy the
    // comparison.
    ASSERT_NE(tab, h.journal.end());
    EXPECT_LT(activate, tab);
}

TEST(SwitcherCoordinatorSwitch, AppAndTabItemsOnlyHideOrQuit) {
    CoordinatorHarness h(true);
    h.coordinator->start();
    h.coordinator->showSwitcher();
    auto& session = h.coordinator->session();
    ASSERT_EQ(session.state(), State::sticky);
    const auto items = session.layout().items();
    // Makes sure that Beta is listed as an app and not through a window, or the actions below
    // would test something else.
    ASSERT_TRUE(std::any_of(items.begin(), items.end(), [](const SwitcherItem& item) {
        return item.target == SwitcherTarget{AppTarget{2}};
    }));

    // Four actions but two calls: closing and minimising need a window and are dropped, while
    // hiding and quitting go through with 0 in place of a window number.
    for (auto action : {WindowAction::close, WindowAction::minimize, WindowAction::hideApp,
                        WindowAction::quitApp})
        session.perform(action, AppTarget{2});
    // The same action that was dropped for the app goes through for a window, so the drop depends
    // on the kind of target.
    session.perform(WindowAction::minimize, WindowTarget{12});
    EXPECT_EQ(h.acting.calls, (std::vector<std::string>{"hideApp 0 pid 2", "quitApp 0 pid 2",
                                                        "minimize 12 pid 1"}));
}

TEST(SwitcherCoordinatorSwitch, OutlineFollowsTheSelectionAndPulsesAfterTheSwitch) {
    CoordinatorHarness h;
    h.coordinator->start();
    h.coordinator->showSwitcher();
    auto& session = h.coordinator->session();
    ASSERT_EQ(session.state(), State::sticky);
    const auto selected = session.selectedItem();
    ASSERT_TRUE(selected);
    // The outline belongs to a window. Had a windowless app been selected, the next checks would
    // look for an outline that must not be there.
    ASSERT_TRUE(std::holds_alternative<WindowTarget>(selected->target));
    ASSERT_FALSE(h.outliner.calls.empty());
    EXPECT_TRUE(std::holds_alternative<WindowOutline>(h.outliner.calls.back()));

    h.outliner.calls.clear();
    session.switchNow();
    // The session's end hides the choosing outline; the switch then shows the after-switch one.
    ASSERT_EQ(h.outliner.calls.size(), 2u);
    // The order matters: a hide that came second would take the after-switch outline away again.
    EXPECT_TRUE(std::holds_alternative<FakeWindowOutliner::Hide>(h.outliner.calls[0]));
    EXPECT_TRUE(std::holds_alternative<WindowOutline>(h.outliner.calls[1]));
    EXPECT_EQ(h.focusing.calls.size(), 1u);
}

TEST(SwitcherCoordinatorSwitch, SelectingAWindowlessAppHidesTheOutline) {
    CoordinatorHarness h(true);
    h.coordinator->start();
    h.coordinator->showSwitcher();
    auto& session = h.coordinator->session();
    ASSERT_EQ(session.state(), State::sticky);
    // Something has to be on screen first, or the hide would prove nothing.
    ASSERT_TRUE(h.outliner.onScreen);
    h.outliner.calls.clear();
    session.hover(AppTarget{2});
    ASSERT_FALSE(h.outliner.calls.empty());
    // Looks at the last call, so other outline calls before it are allowed as long as the hide has
    // the final word.
    EXPECT_TRUE(std::holds_alternative<FakeWindowOutliner::Hide>(h.outliner.calls.back()));
    EXPECT_FALSE(h.outliner.onScreen);
}

TEST(SwitcherCoordinatorSwitch, SelectingAMinimisedWindowHidesTheOutline) {
    CoordinatorHarness h;
    // Replaces the window given by the harness with one marked minimised, before start() so that
    // the first read finds it that way.
    h.reg.reading.windowsByPID[2] = std::vector<ReadWindow>{readWindow(21, "b1", true)};
    h.coordinator->start();
    h.coordinator->showSwitcher();
    ASSERT_TRUE(h.outliner.onScreen);
    h.outliner.calls.clear();
    // The target is a window this time, so its kind alone does not decide whether an outline is
    // shown.
    h.coordinator->session().hover(WindowTarget{21});
    ASSERT_FALSE(h.outliner.calls.empty());
    EXPECT_TRUE(std::holds_alternative<FakeWindowOutliner::Hide>(h.outliner.calls.back()));
    EXPECT_FALSE(h.outliner.onScreen);
}

TEST(SwitcherCoordinatorSwitch, RefocusesOnlyAWindowThatDidNotReachTheFront) {
    struct Row {
        const char* name;
        SwitcherItem item;
        bool reachesFront;
        std::vector<std::string> calls;
    };
    const auto tab = itemOf(TabTarget{TabKey{"com.example.Alpha", "4"}}, 1);
    // Both window rows make the same choice. In front, one call is enough; left behind, the same
    // call comes a second time. The app and tab rows do not reach the front either, yet get no
    // second try.
    for (const Row& row :
         {Row{"windowInFront", itemOf(WindowTarget{21}, 2), true, {"focus 21 pid 2 only"}},
          Row{"windowBehind",
              itemOf(WindowTarget{21}, 2),
              false,
              {"focus 21 pid 2 only", "focus 21 pid 2 only"}},
          Row{"app", itemOf(AppTarget{2}, 2), false, {"activate 2"}},
          Row{"tab", tab, false, {"activate 1", "tab.activate 4"}}}) {
        SCOPED_TRACE(row.name);
        CoordinatorHarness h;
        h.coordinator->start();
        h.journal.clear();
        h.coordinator->session().complete(row.item);
        // Beta arrives between the switch and the delayed check, which then has nothing to repair.
        if (row.reachesFront)
            h.bringToFront(2, 21);
        // Twice the delay, so the check is due in each row, including those that expect no further
        // call.
        ASSERT_TRUE(ferrow::testing::advance(h.queue, h.clock, SwitchSession::refocusDelay * 2));
        EXPECT_EQ(h.switches(), row.calls);
        h.coordinator->stop();
    }
}

// MARK: - Search

struct SearchRow {
    const char* name;
    std::string query;
    // The complete list in order; Return takes its first entry.
    std::vector<SwitcherTarget> results;
    // What confirming the first result asks for.
    std::vector<std::string> switches;
    bool betaWindowless = false;
    bool showTabs = true;
    bool frontApp = true;
};

void PrintTo(const SearchRow& row, std::ostream* os) {
    *os << row.name;
}

class SwitcherCoordinatorSearch : public ::testing::TestWithParam<SearchRow> {};

// Typing opens the search from a held session; the query then narrows every window, tab and
// windowless app to the matches, and Return switches to the best one.
TEST_P(SwitcherCoordinatorSearch, QueryNarrowsTheItemsAndReturnSwitchesToTheFirst) {
    const auto& row = GetParam();
    CoordinatorHarness h(row.betaWindowless);
    // Gives Alpha one tab whose title shares no word with a window title, so "report" can match
    // nothing but the tab.
    h.alphaTabs = {tabOf(alpha, "t1", "Quarterly report")};
    h.settings.value.showTabs = row.showTabs;
    // Done before start(), so the coordinator never sees Alpha in front.
    if (!row.frontApp)
        h.reg.events.frontmost.reset();
    h.coordinator->start();
    auto& session = h.coordinator->session();
    h.press(SwitcherConfig::allWindowsID());
    ASSERT_EQ(session.state(), State::armed);
    // Slash with Command still down takes the session from armed to sticky, the state in which the
    // query is set.
    ASSERT_TRUE(h.keys.send(KeyStroke{slashKey, command, false}));
    ASSERT_EQ(session.state(), State::sticky);
    // Drops the entries of the start and the opening, so switches() below holds only what Return
    // causes.
    h.journal.clear();

    session.setQuery(row.query);

    const auto& layout = session.layout();
    // One section is expected even when nothing matches: noMatch wants an empty results lane, not
    // a layout without sections.
    ASSERT_EQ(layout.sections.size(), 1u);
    EXPECT_EQ(layout.sections[0].lane, Lane::results);
    EXPECT_EQ(targetsOf(layout), row.results);
    // The header still names where the user came from, not the best match.
    EXPECT_EQ(layout.fromApp, row.frontApp ? std::optional(alpha.app) : std::nullopt);
    // Window 11 is focused in the harness and has this title. With no front app the title is
    // empty.
    EXPECT_EQ(layout.fromTitle, row.frontApp ? "a1" : "");
    EXPECT_EQ(session.query(), row.query);

    // Return counts as handled even with no result to take. In noMatch and tabsOff the session
    // then ends idle without any switch.
    EXPECT_TRUE(session.stickyKey(KeyStroke{returnKey, {}, false}));
    EXPECT_EQ(session.state(), State::idle);
    EXPECT_EQ(h.switches(), row.switches);
}

// For "alpha a2" the first term fits both of Alpha's windows by app name and the second just
// window 12 by title, so 12 alone is left. "BETA" finds window 21 by app name regardless of case.
// The trailing booleans are betaWindowless, showTabs and frontApp.
INSTANTIATE_TEST_SUITE_P(
    Rows, SwitcherCoordinatorSearch,
    ::testing::Values(
        SearchRow{"windowTitle", "b1", {WindowTarget{21}}, {"focus 21 pid 2 only"}},
        SearchRow{"appName", "BETA", {WindowTarget{21}}, {"focus 21 pid 2 only"}},
        SearchRow{"everyTermMustHit", "alpha a2", {WindowTarget{12}}, {"focus 12 pid 1 only"}},
        // Once, although the front app's tabs are also read on their own.
        SearchRow{"frontAppTab",
                  "report",
                  {TabTarget{{"com.example.Alpha", "t1"}}},
                  {"activate 1", "tab.activate t1"}},
        SearchRow{"tabsOff", "report", {}, {}, false, false},
        SearchRow{"windowlessApp", "beta", {AppTarget{2}}, {"activate 2"}, true},
        SearchRow{"noMatch", "zzz", {}, {}},
        SearchRow{
            "noFrontApp", "b1", {WindowTarget{21}}, {"focus 21 pid 2 only"}, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwitcherCoordinatorSearch, RegistryChangeRebuildsAnOpenSessionKeepingItsQuery) {
    // The empty query leaves the session armed and unsearched; "b" runs the same change through a
    // sticky session with a search.
    for (const std::string query : {"", "b"}) {
        SCOPED_TRACE("query '" + query + "'");
        CoordinatorHarness h;
        h.coordinator->start();
        auto& session = h.coordinator->session();
        h.press(SwitcherConfig::allWindowsID());
        ASSERT_EQ(session.state(), State::armed);
        if (!query.empty()) {
            ASSERT_TRUE(h.keys.send(KeyStroke{slashKey, command, false}));
            session.setQuery(query);
            // Neither Alpha's name nor its window titles contain a b, so Beta's window is the
            // single match.
            ASSERT_EQ(targetsOf(session.layout()), std::vector<SwitcherTarget>{WindowTarget{21}});
        }

        // Beta opens a second window while the session is open.
        h.reg.reading.windowsByPID[2] =
            std::vector<ReadWindow>{readWindow(21, "b1"), readWindow(22, "b2")};
        // Beta's own windows and the desktop listing must both gain 22 before the event, which
        // names the process but no window.
        h.reg.list(
            {listedWindow(11, 1), listedWindow(12, 1), listedWindow(21, 2), listedWindow(22, 2)});
        const auto before = session.layout().items().size();
        h.reg.send(WindowEvent{WindowCreated{2}});

        const auto targets = targetsOf(session.layout());
        EXPECT_NE(std::find(targets.begin(), targets.end(), SwitcherTarget{WindowTarget{22}}),
                  targets.end());
        // Exactly one more item, so the rebuild neither drops nor repeats one. With "b" the list
        // grows from window 21 to 21 and 22.
        EXPECT_EQ(targets.size(), before + 1);
        // The rebuild must not throw away what the user has typed.
        EXPECT_EQ(session.query(), query);
        h.coordinator->stop();
    }
}

// MARK: - What the planner is given

TEST(SwitcherCoordinatorInput, GathersTheFrontAppsSuggestionsAndTabs) {
    struct Row {
        const char* name;
        bool frontApp;
        bool showTabs;
        std::vector<std::string> tabs;
        std::vector<std::string> allTabs;
        std::vector<std::string> suggested;
    };
    // The tabs are those of the front app, while allTabs covers other apps too. Turning tabs off
    // empties both; having no front app empties only the first.
    for (const Row& row : {Row{"front", true, true, {"t1"}, {"t1", "t2"}, {"com.example.Beta"}},
                           Row{"tabsOff", true, false, {}, {}, {"com.example.Beta"}},
                           Row{"noFrontApp", false, true, {}, {"t1", "t2"}, {}}}) {
        SCOPED_TRACE(row.name);
        CoordinatorHarness h(false, alphaThenBeta());
        h.alphaTabs = {tabOf(alpha, "t1", "Alpha tab")};
        h.otherTabs = {tabOf(beta, "t2", "Beta tab")};
        h.settings.value.showTabs = row.showTabs;
        // Has to come before start(), or Alpha would already be known as the front app.
        if (!row.frontApp)
            h.reg.events.frontmost.reset();
        h.coordinator->start();

        const auto input = h.coordinator->input(SwitcherConfig::currentApp());

        const auto ids = [](const std::vector<TabInfo>& tabs) {
            std::vector<std::string> result;
            for (const auto& tab : tabs)
                result.push_back(tab.key.id);
            return result;
        };
        std::vector<std::string> suggested;
        for (const auto& suggestion : input.suggestions)
            suggested.push_back(suggestion.bundleID);
        EXPECT_EQ(ids(input.tabs), row.tabs);
        EXPECT_EQ(ids(input.allTabs), row.allTabs);
        EXPECT_EQ(suggested, row.suggested);
        // The learned passages start at Alpha, so without a front app neither suggestions nor this
        // flag are expected.
        EXPECT_EQ(input.hasLearnedEnough, row.frontApp);
        EXPECT_EQ(input.frontApp, row.frontApp ? std::optional(alpha) : std::nullopt);
        EXPECT_EQ(input.frontWindowID,
                  row.frontApp ? std::optional<WindowNumber>(11) : std::nullopt);
        // Unlike the suggestions, the use counts are passed on in each row, with or without a
        // front app.
        EXPECT_EQ(input.appUse, alphaThenBeta().appUse);
        EXPECT_FALSE(input.suggestionsResting);
        EXPECT_EQ(input.windows, h.reg.registry->windows());
        EXPECT_EQ(input.recency, h.reg.registry->recencyTracker().order());
        EXPECT_EQ(input.spaces, h.reg.registry->snapshot().spaces);
        EXPECT_EQ(input.displayIDs, h.reg.registry->snapshot().displayIDs);
        EXPECT_EQ(input.pointerDisplayID, std::optional(DisplayID("D1")));
        // Comes from the switcher given to input(), not from an open session; none is open here.
        EXPECT_EQ(input.scope, SwitcherScope::currentApp);
        h.coordinator->stop();
    }
}

// MARK: - Learning

TEST(SwitcherCoordinatorLearning, EverySwitchTellsWhetherASuggestionWasShownAndChosen) {
    struct Row {
        const char* name;
        bool held;
        std::optional<SwitcherTarget> chosen;
        // Read as: switches with a suggestion shown, those in which it was chosen, and switches in
        // total. A tap shows nothing and gives 0, 0, 1; choosing window 12 past the suggestion
        // gives 1, 0, 1.
        WeekAccuracy week;
    };
    // Window 21 is Beta's, the suggestion from Alpha; 12 is Alpha's other window.
    for (const Row& row : {Row{"quickTap", false, std::nullopt, {0, 0, 1}},
                           Row{"suggestionChosen", true, WindowTarget{21}, {1, 1, 1}},
                           Row{"otherChosen", true, WindowTarget{12}, {1, 0, 1}}}) {
        SCOPED_TRACE(row.name);
        CoordinatorHarness h(false, alphaThenBeta());
        // Without a delay the held press goes straight to showing, so the suggestion counts as
        // shown.
        h.settings.value.showDelay = ShowDelay::immediately;
        // No modifier stands for keys already released when the press arrives, which makes the
        // coordinator switch without showing anything.
        h.keys.modifiers = row.held ? command : ModifierSet{};
        h.coordinator->start();
        h.press(SwitcherConfig::allWindowsID());
        if (row.chosen) {
            auto& session = h.coordinator->session();
            ASSERT_EQ(session.state(), State::showing);
            session.choose(*row.chosen);
        }
        // Both ways end here: the tap finished within press(), the held session through choose().
        EXPECT_EQ(h.coordinator->session().state(), State::idle);
        EXPECT_EQ(h.learning.week(), row.week);
        h.coordinator->stop();
    }
}

// MARK: - Stop

TEST(SwitcherCoordinatorStop, CancelsTheSessionHandsBackTheSwitcherAndDetachesEvents) {
    CoordinatorHarness h;
    h.settings.value.switchers = {SwitcherConfig::allWindows(), SwitcherConfig::currentApp()};
    h.coordinator->start();
    // The native switcher has to be off by now, or finding it on after stop() would prove nothing.
    ASSERT_FALSE(h.native.enabled);
    // Gives stop() an open session to cancel, with an outline to take down.
    h.coordinator->showSwitcher();
    ASSERT_EQ(h.coordinator->session().state(), State::sticky);
    h.journal.clear();
    h.outliner.calls.clear();

    h.coordinator->stop();

    EXPECT_EQ(h.coordinator->session().state(), State::idle);
    ASSERT_FALSE(h.outliner.calls.empty());
    EXPECT_FALSE(h.outliner.onScreen);
    EXPECT_TRUE(h.native.enabled);
    EXPECT_FALSE(h.guardian.running);
    EXPECT_TRUE(h.triggers.registered().empty());
    // With no handler left, later desktop events no longer reach the registry.
    EXPECT_FALSE(h.reg.events.onEvent());
    EXPECT_EQ(h.reg.events.stops, 1);
    // Nothing left on the queue calls back into the closed session.
    EXPECT_TRUE(runUntilIdle(h.queue));
    // Stopping cancels and does not confirm, so the item selected in the open switcher must not be
    // focused.
    EXPECT_EQ(h.focusing.calls.size(), 0u);
}

TEST(SwitcherCoordinatorStop, DropsTheCheckThatALastSwitchReachedTheFront) {
    CoordinatorHarness h;
    h.coordinator->start();
    // Window 21 does not come to the front, so the session would try once more.
    h.coordinator->session().complete(itemOf(WindowTarget{21}, 2));
    // This first call is the switch itself; a second one after the clock moves would be the retry.
    ASSERT_EQ(h.focusing.calls.size(), 1u);
    h.coordinator->stop();
    // The same span in which the windowBehind row gets its second call, so a check left on the
    // queue would show up.
    ASSERT_TRUE(ferrow::testing::advance(h.queue, h.clock, SwitchSession::refocusDelay * 2));
    EXPECT_EQ(h.focusing.calls.size(), 1u) << ::testing::PrintToString(h.focusing.calls);
}

TEST(SwitcherCoordinatorStop, SavesWhatWasLearnedSinceTheLastSave) {
    CoordinatorHarness h;
    h.coordinator->start();
    // One switch is saved at once; Beta then stays in front, which only the shut-down settles.
    h.coordinator->session().complete(itemOf(WindowTarget{21}, 2));
    h.bringToFront(2, 21);
    h.reg.dates.advance(5);
    // Beta is already in front, so this adds a switch but no further passage from one app to
    // another.
    h.coordinator->session().complete(itemOf(WindowTarget{21}, 2));
    const auto before = h.habits->load().data;
    ASSERT_TRUE(before);
    // Shows that the passage from Alpha to Beta was not yet in the store, so finding it later is
    // the work of stop().
    ASSERT_TRUE(before->transitions.empty());

    h.coordinator->stop();

    const auto saved = h.habits->load().data;
    ASSERT_TRUE(saved);
    // Two switches but one passage: Alpha to Beta counts once.
    EXPECT_EQ(saved->transitions,
              (decltype(saved->transitions){{"com.example.Alpha", {{"com.example.Beta", 1}}}}));
    // Both switches fall into one sample, whose count is therefore 2.
    ASSERT_EQ(saved->samples.size(), 1u);
    EXPECT_EQ(saved->samples[0].switches, 2);
}

// MARK: - Accessibility arriving

TEST(SwitcherCoordinatorAccess, ReadsEverythingOnceWhenAccessArrives) {
    CoordinatorHarness h;
    h.permissions.granted.accessibility = false;
    h.coordinator->start();
    ASSERT_EQ(h.takeover.state(), TakeoverController::State::noAccessibility);
    // Refused for want of access, though the handler is installed and can be called.
    h.press(SwitcherConfig::allWindowsID());
    EXPECT_EQ(h.coordinator->session().state(), State::idle);
    // Forgets the reads made by start(), so that snapshots counts from here.
    h.reg.resetRecords();

    h.permissions.granted.accessibility = true;
    // The takeover's next decision announces the change; the press then finds the windows read.
    h.press(SwitcherConfig::allWindowsID());
    // The grant was set on the fake without telling the coordinator, so this one read was brought
    // about by the press.
    EXPECT_EQ(h.reg.listing.snapshots, 1);
    EXPECT_EQ(h.coordinator->session().state(), State::armed);

    // Three further ways in, one after the other. Access has not changed since the read, so none
    // of them may read again.
    h.coordinator->readWindowsAgainIfAccessibilityArrived();
    h.coordinator->showSwitcher();
    h.takeover.refresh();
    EXPECT_EQ(h.reg.listing.snapshots, 1);

    // Revoked and granted again: one more full read.
    h.permissions.granted.accessibility = false;
    // The call made while access is gone lets the coordinator see the loss. The grant after it
    // then counts as new and takes the snapshots from 1 to 2.
    h.coordinator->readWindowsAgainIfAccessibilityArrived();
    h.permissions.granted.accessibility = true;
    h.coordinator->readWindowsAgainIfAccessibilityArrived();
    EXPECT_EQ(h.reg.listing.snapshots, 2);
    h.coordinator->stop();
}

TEST(SwitcherCoordinatorAccess, EachWayInReadsEverythingOnceAfterTheGrant) {
    using Action = void (*)(CoordinatorHarness&);
    struct Row {
        const char* name;
        // A plain function pointer suffices, as the lambdas in the table capture nothing and get
        // the harness as an argument.
        Action action;
    };
    for (const Row& row :
         {Row{"takeoverStateChange", [](CoordinatorHarness& h) { h.takeover.refresh(); }},
          Row{"menuCommand", [](CoordinatorHarness& h) { h.coordinator->showSwitcher(); }},
          Row{"press", [](CoordinatorHarness& h) { h.press(SwitcherConfig::currentAppID()); }},
          Row{"settingsChange", [](CoordinatorHarness& h) {
                  h.coordinator->readWindowsAgainIfAccessibilityArrived();
              }}}) {
        SCOPED_TRACE(row.name);
        CoordinatorHarness h;
        h.permissions.granted.accessibility = false;
        // An empty optional for pid 1 leaves Alpha among the unread apps after start(), which the
        // assertion below confirms.
        h.reg.reading.windowsByPID[1] = std::nullopt;
        h.coordinator->start();
        ASSERT_FALSE(h.reg.registry->unread().empty());
        h.reg.resetRecords();
        h.permissions.granted.accessibility = true;
        // Alpha's window becomes readable together with the grant, before the action, so the read
        // that follows can succeed.
        h.reg.reading.windowsByPID[1] = std::vector<ReadWindow>{readWindow(11, "a1")};

        // Done twice: the first call has to read everything and the second has to find nothing
        // left to do, so one snapshot covers both.
        row.action(h);
        row.action(h);

        EXPECT_EQ(h.reg.listing.snapshots, 1);
        EXPECT_TRUE(h.reg.registry->unread().empty());
        // Window 11 was unknown after start(), so its presence shows that the read reached the
        // registry.
        EXPECT_NE(h.reg.window(11), nullptr);
        h.coordinator->stop();
    }
}
