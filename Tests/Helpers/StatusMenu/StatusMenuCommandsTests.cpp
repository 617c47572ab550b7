// What the status menu reads before it opens and what each of its commands does.

#include "Helpers/StatusMenu/StatusMenuCommands.h"

#include "Foundation/MainQueue.h"
#include "Protocols/AppRouting.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/FakeNativeSwitcher.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/FakeSecureInput.h"
#include "Tests/Support/FakeSwitcherGuard.h"
#include "Tests/Support/FakeTriggerSource.h"
#include "Tests/Support/QueueDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using Command = StatusMenuModel::Command;
using State = TakeoverController::State;

namespace {

// Writes each call as one line.
class RecordingRouter final : public AppRouting {
public:
    // Kept in call order, so comparing the whole list also catches a call too many.
    std::vector<std::string> calls;

    // No section is written as "settings:none", and the about section as "settings:About".
    void openSettings(std::optional<SettingsSection> section) override {
        calls.push_back("settings:" +
                        (section ? std::string(rawValue(*section)) : std::string("none")));
    }
    void openOnboarding() override { calls.push_back("onboarding"); }
    void openScreenRecordingSettings() override { calls.push_back("screenRecording"); }
    void openAccessibilitySettings() override { calls.push_back("accessibility"); }
    void openAutomationSettings() override { calls.push_back("automation"); }
    void editRule(std::optional<AppRule>) override { calls.push_back("rule"); }
};

// Puts the real settings store, takeover controller and queue on top of fakes for the system's
// side. Members are built in the order they are declared, so the takeover has to come after the
// fakes it is given, and the commands after everything they use. They are then destroyed first.
struct StatusMenuHarness {
    // Runs when all members already exist, so the takeover has to be refreshed to notice the
    // accessibility grant. Every test therefore starts onboarded and with the takeover answering.
    StatusMenuHarness() {
        settings.update([](FerrowSettings& value) { value.hasCompletedOnboarding = true; });
        permissions.granted.accessibility = true;
        takeover.refresh();
    }

    std::unique_ptr<StatusMenuCommands> makeCommands() {
        // The two callbacks only count. They capture this, so the harness must stay where it was
        // built.
        return std::make_unique<StatusMenuCommands>(StatusMenuCommands::Dependencies{
            settings, takeover, permissions, secureInput, router, queue,
            [this] { ++switcherShown; }, [this] { ++terminated; }});
    }

    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    FakeNativeSwitcher native;
    FakeSwitcherGuard guard;
    FakeTriggerSource triggers;
    FakePermissions permissions;
    FakeSecureInput secureInput;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    TakeoverController takeover{native, guard, triggers, permissions, secureInput, settings, queue};
    RecordingRouter router;
    int switcherShown = 0;
    int terminated = 0;
    // Held by pointer so that a test can destroy the commands while the queue and its pending work
    // live on.
    std::unique_ptr<StatusMenuCommands> commands = makeCommands();
};

TEST(StatusMenuCommands, PauseTogglesAndRefreshesTheTakeover) {
    StatusMenuHarness harness;
    ASSERT_EQ(harness.takeover.state(), State::answering);
    ASSERT_FALSE(harness.triggers.registered().empty());

    harness.commands->perform(Command::togglePause);
    EXPECT_TRUE(harness.takeover.isPaused());
    EXPECT_EQ(harness.takeover.state(), State::paused);
    // Pausing has to give the triggers back, not just change the state that is shown.
    EXPECT_TRUE(harness.triggers.registered().empty());
    EXPECT_EQ(harness.commands->input().iconState, MenuBarIconState::paused);

    harness.commands->perform(Command::togglePause);
    EXPECT_FALSE(harness.takeover.isPaused());
    EXPECT_EQ(harness.takeover.state(), State::answering);
    EXPECT_FALSE(harness.triggers.registered().empty());
    EXPECT_EQ(harness.commands->input().iconState, MenuBarIconState::on);
}

TEST(StatusMenuCommands, LearningToggledTwiceIsRestoredAndEachChoiceIsStored) {
    StatusMenuHarness harness;
    const bool initial = harness.settings.current().learnFromSwitching;
    int published = 0;
    // The first value, the one current at subscription, is dropped, so only real changes are
    // counted.
    auto subscription =
        harness.settings.publisher().sinkDroppingFirst([&](const FerrowSettings&) { ++published; });

    // If learning starts out on, the loop expects off and then on again.
    for (bool expected : {!initial, initial}) {
        harness.commands->perform(Command::toggleLearning);
        EXPECT_EQ(harness.settings.current().learnFromSwitching, expected);
        EXPECT_EQ(harness.commands->input().learnFromSwitching, expected);
        // What a new launch would read back.
        EXPECT_EQ(SettingsStore(harness.defaults).current().learnFromSwitching, expected);
    }
    // One publication for each toggle: a toggle that wrote the settings twice would show up here.
    EXPECT_EQ(published, 2);
}

struct RouteCase {
    std::string name;
    // A plain number instead of a Command, so that rows can also hold values that name no command.
    int tag;
    std::vector<std::string> calls;
};

class StatusMenuRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(StatusMenuRoutes, TagReachesTheRouterOnly) {
    StatusMenuHarness harness;
    const auto before = harness.settings.current();
    harness.commands->perform(GetParam().tag);
    // Work put off to a later turn has to run first, or the zero counts below would hold too
    // early.
    runUntilIdle(harness.queue);
    EXPECT_EQ(harness.router.calls, GetParam().calls);
    EXPECT_EQ(harness.settings.current(), before);
    EXPECT_FALSE(harness.takeover.isPaused());
    EXPECT_EQ(harness.switcherShown, 0);
    EXPECT_EQ(harness.terminated, 0);
}

// Tags -1 and 8 must be ignored: their call lists are empty, and the test body checks that
// settings, pause and both counters stay untouched.
INSTANTIATE_TEST_SUITE_P(
    , StatusMenuRoutes,
    ::testing::Values(RouteCase{"settings", 5, {"settings:none"}},
                      RouteCase{"about", 6, {"settings:About"}},
                      RouteCase{"finishSetup", 4, {"onboarding"}},
                      // The router asks for access and opens the pane; nothing asks twice.
                      RouteCase{"openAccessibility", 3, {"accessibility"}},
                      RouteCase{"belowRange", -1, {}}, RouteCase{"aboveRange", 8, {}}),
    [](const auto& info) { return info.param.name; });

TEST(StatusMenuCommands, AccessibilityIsRequestedOnlyThroughTheRouter) {
    StatusMenuHarness harness;
    harness.commands->perform(Command::openAccessibility);
    // The fake counts direct requests, so a prompt made beside the router's own would be seen
    // here.
    EXPECT_EQ(harness.permissions.accessibilityRequests, 0);
}

TEST(StatusMenuCommands, ShowSwitcherWaitsForTheNextTurnAndNotForAGoneMenu) {
    StatusMenuHarness harness;
    harness.commands->perform(Command::showSwitcher);
    // Still zero, because perform only queues the switcher; it is shown once the queue has run.
    EXPECT_EQ(harness.switcherShown, 0);
    runUntilIdle(harness.queue);
    EXPECT_EQ(harness.switcherShown, 1);

    harness.commands->perform(Command::showSwitcher);
    // Destroyed between the queuing and the turn. The pending work must then do nothing, so the
    // count stays at 1 instead of reaching 2.
    harness.commands.reset();
    runUntilIdle(harness.queue);
    EXPECT_EQ(harness.switcherShown, 1);
}

TEST(StatusMenuCommands, QuitTerminates) {
    StatusMenuHarness harness;
    harness.commands->perform(Command::quit);
    // Quitting needs no turn of the queue: the callback has run by the time perform returns.
    EXPECT_EQ(harness.terminated, 1);
}

TEST(StatusMenuCommands, InputCarriesTheSettingsAndTheTakeoverState) {
    StatusMenuHarness harness;
    harness.settings.update([](FerrowSettings& value) {
        value.learnFromSwitching = false;
        // A switcher without a shortcut, to show that the list reaches the menu just as it is
        // stored.
        value.switchers.front().shortcut.reset();
    });
    harness.secureInput.enabled = true;
    // The icon follows the takeover's state, which has to take in the secure input change first.
    harness.takeover.refresh();

    const auto input = harness.commands->input();
    EXPECT_EQ(input.iconState, MenuBarIconState::secureInput);
    EXPECT_TRUE(input.isOnboarded);
    EXPECT_FALSE(input.learnFromSwitching);
    EXPECT_EQ(input.switchers, harness.settings.current().switchers);
    EXPECT_FALSE(input.canShowSwitcher);
}

TEST(StatusMenuCommands, TheUnbindByHandLineShowsOnlyWhileAltTabCannotBeReplaced) {
    StatusMenuHarness harness;
    harness.native.controllable = false;
    harness.takeover.refresh();
    const std::string line = "Unbind Alt+Tab and Alt+Shift+Tab in the settings of KWin";
    // The harness builds its own commands without this line, so a second object is made over the
    // same parts with the line as its last dependency.
    StatusMenuCommands commands(StatusMenuCommands::Dependencies{
        harness.settings, harness.takeover, harness.permissions, harness.secureInput,
        harness.router, harness.queue, [] {}, [] {}, line});
    ASSERT_TRUE(harness.takeover.cannotReplaceNativeSwitcher());
    EXPECT_EQ(commands.input().unbindByHand, line);

    // With Alt-Tab moved to another key there is nothing to unbind.
    harness.settings.update([](FerrowSettings& value) {
        // Only the modifiers change, and the native switcher stays uncontrollable, so the line can
        // disappear only because of the shortcut.
        value.switchers.front().shortcut->modifiers = ModifierSet::option;
    });
    harness.takeover.refresh();
    EXPECT_EQ(commands.input().unbindByHand, "");
}

// One combination of the three conditions and what it must give. Each blocked row breaks exactly
// one of them, so a failure points at the condition that was missed.
struct ShowCase {
    std::string name;
    bool onboarded;
    bool accessibility;
    bool secureInput;
    bool canShow;
    // Whether the permission service was asked at all.
    bool permissionsAsked;
};

class CanShowSwitcher : public ::testing::TestWithParam<ShowCase> {};

TEST_P(CanShowSwitcher, NeedsAllThreeAndAsksOnlyAsFarAsNeeded) {
    const auto& row = GetParam();
    StatusMenuHarness harness;
    harness.settings.update(
        [&](FerrowSettings& value) { value.hasCompletedOnboarding = row.onboarded; });
    harness.permissions.granted.accessibility = row.accessibility;
    harness.secureInput.enabled = row.secureInput;

    // Setting up the harness may already have read the permissions, so only reads beyond this
    // count belong to input().
    const int readsBefore = harness.permissions.reads;
    EXPECT_EQ(harness.commands->input().canShowSwitcher, row.canShow);
    EXPECT_EQ(harness.permissions.reads > readsBefore, row.permissionsAsked);
}

// Only the row without onboarding leaves the permission service alone. With secure input on it is
// still asked, although the answer is no in the end.
INSTANTIATE_TEST_SUITE_P(
    , CanShowSwitcher,
    ::testing::Values(ShowCase{"ready", true, true, false, true, true},
                      ShowCase{"notOnboarded", false, true, false, false, false},
                      ShowCase{"noAccessibility", true, false, false, false, true},
                      ShowCase{"secureInput", true, true, true, false, true}),
    [](const auto& info) { return info.param.name; });

struct IconCase {
    State takeover;
    MenuBarIconState icon;
};

// The mapping is static and needs no harness; each state is checked directly, for example
// answering giving the on icon.
TEST(StatusMenuCommands, TakeoverStatesMapToIconStates) {
    for (auto [takeover, icon] :
         std::vector<IconCase>{{State::answering, MenuBarIconState::on},
                               {State::paused, MenuBarIconState::paused},
                               {State::noAccessibility, MenuBarIconState::needsAccessibility},
                               {State::secureInput, MenuBarIconState::secureInput}})
        EXPECT_EQ(StatusMenuCommands::iconState(takeover), icon);
}

} // namespace
