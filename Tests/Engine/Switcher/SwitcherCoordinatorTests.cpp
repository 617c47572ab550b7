// The coordinator over a real registry, learning service, takeover controller and session, with
// recording fakes at every edge.

#include "Engine/Switcher/SwitcherCoordinator.h"

#include "Foundation/Calendar.h"
#include "Foundation/MainQueue.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Tests/Engine/Session/SessionHarness.h"
#include "Tests/Support/FakeNativeSwitcher.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/FakeSecureInput.h"
#include "Tests/Support/FakeSwitcherGuard.h"
#include "Tests/Support/FakeTriggerSource.h"
#include "Tests/Support/FakeWindowFocusing.h"
#include "Tests/Support/FakeWindowOutliner.h"
#include "Tests/Support/FakeWindowRegistryHarness.h"
#include "Tests/Support/QueueDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using State = SwitchSession::State;

namespace {

class PlainDisplay final : public DisplayAccessibilityReading {
public:
    bool reduceMotion() const override { return false; }
    bool increaseContrast() const override { return false; }
};

class FixedPointer final : public PointerLocating {
public:
    std::optional<DisplayID> pointerDisplayID() const override { return DisplayID("D1"); }
};

const RunningApp alpha = runningApp(1, "Alpha");
const RunningApp beta = runningApp(2, "Beta");

// Alpha (front, windows 11 and 12) and Beta (window 21), all on the first display's current
// Space; onboarding done, Accessibility granted and the shortcut held unless a test says
// otherwise.
struct CoordinatorHarness {
    explicit CoordinatorHarness(bool betaWindowless = false) {
        reg.addApp(alpha, {readWindow(11, "a1"), readWindow(12, "a2")});
        if (betaWindowless) {
            reg.addApp(beta, {});
            reg.list({listedWindow(11, 1), listedWindow(12, 1)});
            settings.value.showWindowlessApps = true;
        } else {
            reg.addApp(beta, {readWindow(21, "b1")});
            reg.list({listedWindow(11, 1), listedWindow(12, 1), listedWindow(21, 2)});
        }
        keys.modifiers = command;
        reg.events.frontmost = 1;
        reg.reading.focused[1] = 11;
        settings.value.hasCompletedOnboarding = true;
        permissions.granted.accessibility = true;
        native.journal = &journal;
        guardian.journal = &journal;
        triggers.journal = &journal;
        keys.journal = &journal;
        focusing.journal = &journal;

        SwitcherCoordinator::TabSource tabs;
        tabs.tabs = [this](const std::string& bundleID) {
            return bundleID == alpha.app.bundleID ? alphaTabs : std::vector<TabInfo>{};
        };
        tabs.all = [this] { return alphaTabs; };
        tabs.activate = [this](const TabKey& key) { journal.push_back("tab.activate " + key.id); };
        tabs.refresh = [this](const std::string& bundleID, ProcessID pid) {
            journal.push_back("tabs.refresh " + bundleID + " " + std::to_string(pid));
        };
        tabs.forget = [this](const std::optional<std::string>& bundleID) {
            journal.push_back("tabs.forget " + bundleID.value_or("-"));
        };
        coordinator = std::make_unique<SwitcherCoordinator>(SwitcherCoordinator::Dependencies{
            *reg.registry, learning, takeover, triggers, keys, focusing, acting, outliner,
            secureInput, display, pointer, settings, std::move(tabs), queue, 14});
    }

    void press(const platform::UUID& id) {
        ASSERT_TRUE(triggers.onTrigger());
        triggers.onTrigger()(id);
    }
    std::vector<std::string> entries(const std::string& prefix) const {
        std::vector<std::string> result;
        for (const auto& entry : journal)
            if (entry.rfind(prefix, 0) == 0)
                result.push_back(entry);
        return result;
    }

    std::vector<std::string> journal;
    RegistryHarness reg;
    StaticSettings settings;
    LearningService learning{std::make_unique<InMemoryHabitStore>(), settings, reg.dates,
                             platform::Calendar("UTC")};
    FakeNativeSwitcher native;
    FakeSwitcherGuard guardian;
    FakeTriggerSource triggers;
    FakePermissions permissions;
    FakeSecureInput secureInput;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    TakeoverController takeover{native,      guardian, triggers, permissions,
                                secureInput, settings, queue};
    RecordingKeySource keys;
    FakeWindowFocusing focusing;
    FakeWindowActing acting;
    FakeWindowOutliner outliner;
    PlainDisplay display;
    FixedPointer pointer;
    std::vector<TabInfo> alphaTabs;
    std::unique_ptr<SwitcherCoordinator> coordinator;
};

SwitcherItem itemOf(SwitcherTarget target, ProcessID pid) {
    SwitcherItem item;
    item.target = std::move(target);
    item.pid = pid;
    return item;
}

} // namespace

TEST(SwitcherCoordinatorStart, ReadsThenRefreshesTabsThenRestoresAndTakesOver) {
    CoordinatorHarness h;
    EXPECT_FALSE(h.triggers.onTrigger());
    h.coordinator->start();

    EXPECT_EQ(h.reg.events.starts, 1);
    EXPECT_TRUE(h.reg.events.onEvent());
    EXPECT_EQ(h.reg.registry->windows().size(), 3u);
    EXPECT_TRUE(h.triggers.onTrigger());
    // Tabs of the front app, then the system switcher forced on, then the decision that
    // registers the shortcuts.
    const auto refresh =
        std::find(h.journal.begin(), h.journal.end(), "tabs.refresh com.example.Alpha 1");
    const auto nativeOn = std::find(h.journal.begin(), h.journal.end(), "native.on");
    const auto registered = std::find(h.journal.begin(), h.journal.end(), "register");
    ASSERT_NE(refresh, h.journal.end());
    ASSERT_NE(nativeOn, h.journal.end());
    ASSERT_NE(registered, h.journal.end());
    EXPECT_LT(refresh, nativeOn);
    EXPECT_LT(nativeOn, registered);
    EXPECT_EQ(h.takeover.state(), TakeoverController::State::answering);
    EXPECT_EQ(h.entries("tabs.refresh").size(), 1u);
}

TEST(SwitcherCoordinatorStart, RegistryChangesKeepTheFrontAppsTabsFresh) {
    CoordinatorHarness h;
    h.coordinator->start();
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
    h.reg.events.apps.erase(h.reg.events.apps.begin() + 1);
    h.reg.send(WindowEvent{AppTerminated{2}});
    EXPECT_EQ(h.entries("tabs.forget"), std::vector<std::string>{"tabs.forget com.example.Beta"});
}

// MARK: - Presses and the takeover state

struct GateRow {
    const char* name;
    bool paused = false;
    bool accessibility = true;
    bool secureInput = false;
    bool onboarded = true;
    bool known = true;
    State state = State::armed;
    bool switchedAtOnce = false;
};

void PrintTo(const GateRow& row, std::ostream* os) {
    *os << row.name;
}

class SwitcherCoordinatorGate : public ::testing::TestWithParam<GateRow> {};

TEST_P(SwitcherCoordinatorGate, PressOpensOnlyWhileAnswering) {
    const auto& row = GetParam();
    CoordinatorHarness h;
    h.takeover.setPaused(row.paused);
    h.settings.value.hasCompletedOnboarding = row.onboarded;
    h.permissions.granted.accessibility = row.accessibility;
    h.secureInput.enabled = row.secureInput;
    h.coordinator->start();
    h.focusing.calls.clear();

    // The current-app switcher's Command-backtick is answered even under secure input.
    h.press(row.known ? SwitcherConfig::currentAppID() : sampleUUID(77));

    EXPECT_EQ(h.coordinator->session().state(), row.state);
    EXPECT_EQ(!h.focusing.calls.empty(), row.switchedAtOnce)
        << ::testing::PrintToString(h.focusing.calls);
    h.coordinator->stop();
}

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
    for (const Row& row : {Row{"paused", true, true, true, false, State::sticky},
                           Row{"notOnboarded", false, false, true, false, State::idle},
                           Row{"noAccessibility", false, true, false, false, State::idle},
                           Row{"secureInput", false, true, true, true, State::idle}}) {
        SCOPED_TRACE(row.name);
        CoordinatorHarness h;
        h.takeover.setPaused(row.paused);
        h.settings.value.hasCompletedOnboarding = row.onboarded;
        h.permissions.granted.accessibility = row.accessibility;
        h.secureInput.enabled = row.secure;
        h.coordinator->start();
        h.coordinator->showSwitcher();
        EXPECT_EQ(h.coordinator->session().state(), row.state);
        if (row.state == State::sticky) {
            ASSERT_TRUE(h.coordinator->session().switcher());
            EXPECT_EQ(h.coordinator->session().switcher()->id, SwitcherConfig::allWindowsID());
        }
        h.coordinator->stop();
    }
}

// MARK: - Switching and acting

TEST(SwitcherCoordinatorSwitch, EachTargetKindGoesToItsFocusingCall) {
    CoordinatorHarness h;
    h.coordinator->start();
    h.journal.clear();

    h.coordinator->session().complete(itemOf(TabTarget{TabKey{"com.example.Alpha", "4"}}, 1));
    h.coordinator->session().complete(itemOf(AppTarget{2}, 2));
    h.settings.value.focusOnlyChosenWindow = false;
    h.coordinator->session().complete(itemOf(WindowTarget{21}, 2));

    // The tab's app comes forward before the tab directory is asked for the tab.
    EXPECT_EQ(h.focusing.calls,
              (std::vector<std::string>{"activate 1", "activate 2", "focus 21 pid 2 all"}));
    const auto activate = std::find(h.journal.begin(), h.journal.end(), "activate 1");
    const auto tab = std::find(h.journal.begin(), h.journal.end(), "tab.activate 4");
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
    ASSERT_TRUE(std::any_of(items.begin(), items.end(), [](const SwitcherItem& item) {
        return item.target == SwitcherTarget{AppTarget{2}};
    }));

    for (auto action : {WindowAction::close, WindowAction::minimize, WindowAction::hideApp,
                        WindowAction::quitApp})
        session.perform(action, AppTarget{2});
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
    ASSERT_TRUE(std::holds_alternative<WindowTarget>(selected->target));
    ASSERT_FALSE(h.outliner.calls.empty());
    EXPECT_TRUE(std::holds_alternative<WindowOutline>(h.outliner.calls.back()));

    h.outliner.calls.clear();
    session.switchNow();
    // The session's end hides the choosing outline; the switch then shows the after-switch one.
    ASSERT_EQ(h.outliner.calls.size(), 2u);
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
    ASSERT_TRUE(h.outliner.onScreen);
    h.outliner.calls.clear();
    session.hover(AppTarget{2});
    ASSERT_FALSE(h.outliner.calls.empty());
    EXPECT_TRUE(std::holds_alternative<FakeWindowOutliner::Hide>(h.outliner.calls.back()));
    EXPECT_FALSE(h.outliner.onScreen);
}

TEST(SwitcherCoordinatorSwitch, SelectingAMinimisedWindowHidesTheOutline) {
    CoordinatorHarness h;
    h.reg.reading.windowsByPID[2] = std::vector<ReadWindow>{readWindow(21, "b1", true)};
    h.coordinator->start();
    h.coordinator->showSwitcher();
    ASSERT_TRUE(h.outliner.onScreen);
    h.outliner.calls.clear();
    h.coordinator->session().hover(WindowTarget{21});
    ASSERT_FALSE(h.outliner.calls.empty());
    EXPECT_TRUE(std::holds_alternative<FakeWindowOutliner::Hide>(h.outliner.calls.back()));
    EXPECT_FALSE(h.outliner.onScreen);
}

// MARK: - Stop

TEST(SwitcherCoordinatorStop, CancelsTheSessionHandsBackTheSwitcherAndDetachesEvents) {
    CoordinatorHarness h;
    h.settings.value.switchers = {SwitcherConfig::allWindows(), SwitcherConfig::currentApp()};
    h.coordinator->start();
    ASSERT_FALSE(h.native.enabled);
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
    EXPECT_FALSE(h.reg.events.onEvent());
    EXPECT_EQ(h.reg.events.stops, 1);
    // Nothing left on the queue calls back into the closed session.
    EXPECT_TRUE(runUntilIdle(h.queue));
    EXPECT_EQ(h.focusing.calls.size(), 0u);
}

TEST(SwitcherCoordinatorStop, DropsTheCheckThatALastSwitchReachedTheFront) {
    CoordinatorHarness h;
    h.coordinator->start();
    // Window 21 does not come to the front, so the session would try once more.
    h.coordinator->session().complete(itemOf(WindowTarget{21}, 2));
    ASSERT_EQ(h.focusing.calls.size(), 1u);
    h.coordinator->stop();
    ASSERT_TRUE(ferrow::testing::advance(h.queue, h.clock, SwitchSession::refocusDelay * 2));
    EXPECT_EQ(h.focusing.calls.size(), 1u) << ::testing::PrintToString(h.focusing.calls);
}

// MARK: - Accessibility arriving

TEST(SwitcherCoordinatorAccess, ReadsEverythingOnceWhenAccessArrives) {
    CoordinatorHarness h;
    h.permissions.granted.accessibility = false;
    h.coordinator->start();
    ASSERT_EQ(h.takeover.state(), TakeoverController::State::noAccessibility);
    h.press(SwitcherConfig::allWindowsID());
    EXPECT_EQ(h.coordinator->session().state(), State::idle);
    h.reg.resetRecords();

    h.permissions.granted.accessibility = true;
    // The takeover's next decision announces the change; the press then finds the windows read.
    h.press(SwitcherConfig::allWindowsID());
    EXPECT_EQ(h.reg.listing.snapshots, 1);
    EXPECT_EQ(h.coordinator->session().state(), State::armed);

    h.coordinator->readWindowsAgainIfAccessibilityArrived();
    h.coordinator->showSwitcher();
    h.takeover.refresh();
    EXPECT_EQ(h.reg.listing.snapshots, 1);

    // Revoked and granted again: one more full read.
    h.permissions.granted.accessibility = false;
    h.coordinator->readWindowsAgainIfAccessibilityArrived();
    h.permissions.granted.accessibility = true;
    h.coordinator->readWindowsAgainIfAccessibilityArrived();
    EXPECT_EQ(h.reg.listing.snapshots, 2);
    h.coordinator->stop();
}
