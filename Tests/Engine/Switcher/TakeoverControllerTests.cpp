// The takeover decision, the once-a-second watch, shutdown and the guard that must stand behind
// every moment the system switcher is off.

#include "Engine/Switcher/TakeoverController.h"

#include "Foundation/MainQueue.h"
#include "Tests/Support/FakeNativeSwitcher.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/FakeSecureInput.h"
#include "Tests/Support/FakeSettings.h"
#include "Tests/Support/FakeSwitcherGuard.h"
#include "Tests/Support/FakeTriggerSource.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/SettingsSamples.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using State = TakeoverController::State;
using Ids = std::vector<platform::UUID>;

namespace {

// Tests run a TakeoverController against fakes of everything it talks to and check what it did to
// the system switcher, the guard and the registered shortcuts. TakeoverHarness holds the fakes,
// and three of them write to one shared journal, so the order of calls across them can be
// compared. A test changes a fake or a setting, then calls refresh or moves the test clock so that
// the queued watch refreshes by itself. When the harness is destroyed it replays the journal and
// fails the test if the controller left the switcher off without a guard.
const platform::UUID W = SwitcherConfig::allWindowsID(); // Command-Tab
const platform::UUID C = SwitcherConfig::currentAppID(); // Command-backtick
const platform::UUID X = sampleUUID(1);                  // a custom switcher with a shortcut
const platform::UUID N = sampleUUID(2);                  // a custom switcher without one

// Shared by the Tab samples, so these differ from one another only in their modifiers.
constexpr std::uint16_t tab = 48;

// Names the switcher lists that the tests put into the settings. A row stores this small value,
// and switchers() builds the real list from it when the test runs.
enum class Switchers { builtIns, optionTab, commandShiftTab, controlCommandTab };

// The order of the returned list matters: the expected registrations name the ids in this same
// order, such as W before C.
std::vector<SwitcherConfig> switchers(Switchers set) {
    const auto& all = SwitcherConfig::allWindows();
    const auto& app = SwitcherConfig::currentApp();
    switch (set) {
    case Switchers::builtIns:
        return {all, app};
    case Switchers::optionTab:
        // Keeps the id W but moves it to Option-Tab. A controller that recognised the Command-Tab
        // switcher by its id instead of its shortcut would still take over here and fail the rows
        // that use this set.
        return {{W, all.scope, Shortcut{tab, ModifierSet::option}}, app};
    case Switchers::commandShiftTab:
        // N has no shortcut, yet the rows expect it among the registered ids: {X, C, N} when
        // answering, {C, N} under secure input. Leaving out switchers without a shortcut is
        // therefore not something this controller does before registering.
        return {{X, SwitcherScope::currentSpace,
                 Shortcut{tab, {ModifierSet::command, ModifierSet::shift}}},
                app,
                {N, SwitcherScope::currentSpace, std::nullopt}};
    case Switchers::controlCommandTab:
        // Control rules X out as a Command-Tab switcher, so under secure input it stays
        // registered, where the Command-Shift-Tab one is dropped.
        return {{X, SwitcherScope::currentSpace,
                 Shortcut{tab, {ModifierSet::command, ModifierSet::control}}},
                app};
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {};
}

// Where in the journal the controller left the system switcher off without a running guard:
// switching it off with no guard, or stopping the guard while it is off. None when it never did.
std::optional<std::size_t> unguardedMoment(const std::vector<std::string>& journal) {
    // The replay assumes it starts with the system switcher on and no guard running. A test that
    // clears the journal in the middle of a takeover breaks that assumption and must check the
    // order itself.
    bool guardRuns = false, off = false;
    for (std::size_t i = 0; i < journal.size(); ++i) {
        const auto& entry = journal[i];
        // A guard that died is noted but not reported, even while the switcher is off, because the
        // controller did not cause it. The journal guard.start, native.off, guard.died gives none;
        // one more native.off without a new guard.start gives index 3. Entries not named here,
        // such as register, are skipped.
        if (entry == "guard.start")
            guardRuns = true;
        else if (entry == "guard.died")
            guardRuns = false;
        else if (entry == "native.on")
            off = false;
        else if (entry == "native.off") {
            off = true;
            if (!guardRuns)
                return i;
        } else if (entry == "guard.stop") {
            // Stopping is reported only while the switcher is off: guard.start, native.off,
            // guard.stop gives index 2, but with native.on before guard.stop the result is none.
            guardRuns = false;
            if (off)
                return i;
        }
    }
    return std::nullopt;
}

// Sets up a controller whose first refresh takes over: onboarding done, access granted, and
// nothing pausing it. Tests then change only the condition they are about.
struct TakeoverHarness {
    // The fakes get the journal before the controller is built, so calls made from its constructor
    // would be recorded too.
    TakeoverHarness() {
        native.journal = &journal;
        guard.journal = &journal;
        triggers.journal = &journal;
        settings.value.hasCompletedOnboarding = true;
        permissions.granted.accessibility = true;
        controller = std::make_unique<TakeoverController>(native, guard, triggers, permissions,
                                                          secureInput, settings, queue);
    }
    // Runs the guard check for each test that uses the harness, without the test asking for it.
    // The body runs before the members are destroyed, so what the controller's own destructor does
    // is not covered. The message dereferences moment only on failure, which is exactly when it
    // holds a value.
    ~TakeoverHarness() {
        auto moment = unguardedMoment(journal);
        EXPECT_FALSE(moment) << "the system switcher was off without a guard at entry " << *moment;
    }

    // The call is fully qualified because this member's name would otherwise hide the helper it
    // forwards to.
    void advance(double seconds) {
        ferrow::testing::advance(queue, clock, platform::seconds(seconds));
    }
    // The state a takeover must end in. It reads the fakes as they are now, while the journal
    // check covers the moments in between.
    bool nativeOffWithGuard() const { return !native.enabled && guard.running; }

    // Declared first so that it outlives the fakes that keep a pointer to it.
    std::vector<std::string> journal;
    FakeNativeSwitcher native;
    FakeSwitcherGuard guard;
    FakeTriggerSource triggers;
    FakePermissions permissions;
    FakeSecureInput secureInput;
    StaticSettings settings;
    // Must stay above queue, which is constructed from it; members are initialised in the order of
    // their declaration.
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    // Declared last so that it is destroyed first, while the fakes and the queue given to it still
    // exist. A pointer lets a test destroy the controller early and keep the rest.
    std::unique_ptr<TakeoverController> controller;
};

// MARK: - The decision table

struct DecisionRow {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores. The conditions that follow default to a plain takeover with the
    // built-in switchers.
    const char* name;
    bool paused = false;
    bool onboarded = true;
    bool accessibility = true;
    bool secureInput = false;
    bool recording = false;
    Switchers switchers = Switchers::builtIns;
    bool canControl = true;
    bool guardStarts = true;
    // Ids whose registration the trigger source turns down. They still appear in registered, which
    // lists what was asked for and not what was granted.
    std::set<platform::UUID> refused = {};

    // The expected results start here. Their defaults are not the outcome of the default
    // conditions: those give {W, C}, switcher off, guard running and watching, as the row
    // AnsweringReplacesTheSystemSwitcherBehindAGuard spells out.
    State state = State::answering;
    Ids registered = {};
    bool nativeOn = true;
    bool guardRunning = false;
    // Expected when a takeover was wanted but control, the guard or the shortcut itself was not to
    // be had. Missing accessibility alone does not set it, because granting access would still
    // allow the takeover.
    bool cannotReplace = false;
    // In the rows this is true when accessibility is missing, when secure input holds the
    // keyboard, or when the system switcher is off. A failed takeover in the answering state is
    // not watched.
    bool watching = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecisionRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const DecisionRow& row, std::ostream* os) {
    *os << row.name;
}

// The leading colons select GoogleTest's namespace, as ferrow::testing is also visible here.
class TakeoverDecision : public ::testing::TestWithParam<DecisionRow> {};

} // namespace

// Puts a row's conditions in place, refreshes once and compares everything a caller or the system
// could notice.
TEST_P(TakeoverDecision, OneRefreshDecides) {
    const auto& row = GetParam();
    TakeoverHarness h;
    h.controller->setPaused(row.paused);
    h.controller->setRecordingShortcut(row.recording);
    h.settings.value.hasCompletedOnboarding = row.onboarded;
    h.settings.value.switchers = switchers(row.switchers);
    h.permissions.granted.accessibility = row.accessibility;
    h.secureInput.enabled = row.secureInput;
    h.native.controllable = row.canControl;
    h.guard.startSucceeds = row.guardStarts;
    h.triggers.refused = row.refused;

    h.controller->refresh();

    EXPECT_EQ(h.controller->state(), row.state);
    // Exactly one registration is expected, even when its list is empty: a paused controller
    // registers {} rather than nothing at all.
    EXPECT_EQ(h.triggers.registrations, std::vector<Ids>{row.registered});
    EXPECT_EQ(h.native.enabled, row.nativeOn);
    EXPECT_EQ(h.guard.running, row.guardRunning);
    EXPECT_EQ(h.controller->cannotReplaceNativeSwitcher(), row.cannotReplace);
    EXPECT_EQ(h.controller->isWatching(), row.watching);
    // Comparing native.enabled is not enough here, as a useless attempt to set it could leave the
    // value unchanged. The count of sets shows that none was made.
    if (!row.canControl) {
        EXPECT_EQ(h.native.sets, 0) << "a switcher that cannot be controlled is never touched";
    }
}

// Designated initialisers must follow the order of the fields in DecisionRow, so a new field has
// to be placed with the existing rows in mind. Read together, the rows show that pausing wins over
// missing access, and that an open recorder registers nothing and wants the takeover whatever the
// switchers are, even while paused, but not without accessibility. In all of them the switcher is
// off exactly where the guard runs.
INSTANTIATE_TEST_SUITE_P(
    Rows, TakeoverDecision,
    ::testing::Values(
        DecisionRow{.name = "PausedByTheUser", .paused = true, .state = State::paused},
        DecisionRow{.name = "OnboardingNotCompletedEvenWithAccess",
                    .onboarded = false,
                    .state = State::paused},
        DecisionRow{.name = "PausedWinsOverMissingAccess",
                    .paused = true,
                    .accessibility = false,
                    .state = State::paused},
        DecisionRow{.name = "NoAccessibilityRegistersNothingAndPolls",
                    .accessibility = false,
                    .state = State::noAccessibility,
                    .watching = true},
        DecisionRow{.name = "SecureInputRegistersOnlyTheOtherShortcutsAndPolls",
                    .secureInput = true,
                    .state = State::secureInput,
                    .registered = {C},
                    .watching = true},
        DecisionRow{.name = "AnsweringReplacesTheSystemSwitcherBehindAGuard",
                    .registered = {W, C},
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true},
        DecisionRow{.name = "WithoutControlTheShortcutsAreStillRegistered",
                    .canControl = false,
                    .registered = {W, C},
                    .cannotReplace = true},
        DecisionRow{.name = "AGuardThatCannotStartKeepsTheSystemSwitcherOn",
                    .guardStarts = false,
                    .registered = {W, C},
                    .cannotReplace = true},
        DecisionRow{.name = "ARefusedCommandTabKeepsTheSystemSwitcherOn",
                    .refused = {W},
                    .registered = {W, C},
                    .cannotReplace = true},
        DecisionRow{.name = "ARefusedOtherShortcutStillReplaces",
                    .refused = {C},
                    .registered = {W, C},
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true},
        DecisionRow{.name = "ACommandTabRefusedUnderSecureInputWasNeverAsked",
                    .secureInput = true,
                    .refused = {W},
                    .state = State::secureInput,
                    .registered = {C},
                    .watching = true},
        DecisionRow{.name = "WithoutACommandTabSwitcherTheSystemSwitcherStays",
                    .switchers = Switchers::optionTab,
                    .registered = {W, C}},
        DecisionRow{.name = "WithoutACommandTabSwitcherLackingControlIsNoProblem",
                    .switchers = Switchers::optionTab,
                    .canControl = false,
                    .registered = {W, C}},
        DecisionRow{.name = "CommandShiftTabIsReplacedWhenAnswering",
                    .switchers = Switchers::commandShiftTab,
                    .registered = {X, C, N},
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true},
        DecisionRow{.name = "CommandShiftTabIsLeftToTheSystemUnderSecureInput",
                    .secureInput = true,
                    .switchers = Switchers::commandShiftTab,
                    .state = State::secureInput,
                    .registered = {C, N},
                    .watching = true},
        DecisionRow{.name = "ControlCommandTabIsNoCommandTabSwitcher",
                    .secureInput = true,
                    .switchers = Switchers::controlCommandTab,
                    .state = State::secureInput,
                    .registered = {X, C},
                    .watching = true},
        DecisionRow{.name = "WithoutControlOrAccessibilityCommandTabCannotBeReplaced",
                    .accessibility = false,
                    .canControl = false,
                    .state = State::noAccessibility,
                    .cannotReplace = true,
                    .watching = true},
        DecisionRow{.name = "WithoutControlUnderSecureInputCommandTabCannotBeReplaced",
                    .secureInput = true,
                    .canControl = false,
                    .state = State::secureInput,
                    .registered = {C},
                    .cannotReplace = true,
                    .watching = true},
        DecisionRow{.name = "ARecorderRegistersNothingAndReplaces",
                    .recording = true,
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true},
        DecisionRow{.name = "ARecorderReplacesWhilePaused",
                    .paused = true,
                    .recording = true,
                    .state = State::paused,
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true},
        DecisionRow{.name = "ARecorderReplacesUnderSecureInput",
                    .secureInput = true,
                    .recording = true,
                    .state = State::secureInput,
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true},
        DecisionRow{.name = "ARecorderReplacesWithoutACommandTabSwitcher",
                    .recording = true,
                    .switchers = Switchers::optionTab,
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true},
        DecisionRow{.name = "ARecorderWithoutAccessibilityLeavesTheSystemSwitcher",
                    .accessibility = false,
                    .recording = true,
                    .state = State::noAccessibility,
                    .watching = true},
        DecisionRow{.name = "ARecorderWithAGuardThatCannotStart",
                    .recording = true,
                    .guardStarts = false,
                    .cannotReplace = true},
        DecisionRow{.name = "ARecorderIgnoresARefusalOfWhatItDidNotRegister",
                    .recording = true,
                    .refused = {W},
                    .nativeOn = false,
                    .guardRunning = true,
                    .watching = true}),
    [](const auto& info) { return std::string(info.param.name); });

// MARK: - Shortcuts

TEST(TakeoverCommandTab, OnlyTabWithCommandAndAtMostShiftCounts) {
    // The name is only for the failure message; the check itself sees just the shortcut.
    struct Row {
        const char* name;
        std::optional<Shortcut> shortcut;
        bool commandTab;
    };
    // The accepted sets are Command alone and Command with Shift. The row with 8 | 64, which is
    // 72, has a bit that belongs to no modifier and must be rejected, so the check has to look at
    // the whole set and not only at the modifiers it knows.
    for (const auto& row : std::vector<Row>{
             {"Command-Tab", Shortcut{tab, ModifierSet::command}, true},
             {"Command-Shift-Tab", Shortcut{tab, {ModifierSet::command, ModifierSet::shift}}, true},
             {"Control-Command-Tab", Shortcut{tab, {ModifierSet::command, ModifierSet::control}},
              false},
             {"Option-Command-Tab", Shortcut{tab, {ModifierSet::command, ModifierSet::option}},
              false},
             {"Command with a bit of no modifier", Shortcut{tab, ModifierSet(8 | 64)}, false},
             {"Tab alone", Shortcut{tab, {}}, false},
             {"Shift-Tab", Shortcut{tab, ModifierSet::shift}, false},
             {"Command-backtick", Shortcut{50, ModifierSet::command}, false},
             {"no shortcut", std::nullopt, false},
         }) {
        // The id and scope are the same for each row, so only the shortcut can make the answers
        // differ.
        SwitcherConfig config{X, SwitcherScope::allWindows, row.shortcut};
        EXPECT_EQ(TakeoverController::isCommandTabSwitcher(config), row.commandTab) << row.name;
    }
}

// MARK: - Refreshes over time

namespace {

// A fresh harness for each test. The controller reference is bound from h, so h must be declared
// first, and the reference is no longer valid once a test resets h.controller.
struct TakeoverOverTime : ::testing::Test {
    TakeoverHarness h;
    TakeoverController& controller = *h.controller;
};

} // namespace

// Refresh may be called at any time, so repeating it must cost nothing: the counts stay at one
// because the second call finds the shortcuts, the guard and the switcher already as wanted.
TEST_F(TakeoverOverTime, TwoRefreshesWithTheSameSettingsRegisterAndTakeOverOnce) {
    controller.refresh();
    controller.refresh();
    EXPECT_EQ(h.triggers.registrations.size(), 1u);
    EXPECT_EQ(h.guard.starts, 1);
    EXPECT_EQ(h.native.sets, 1);
    EXPECT_TRUE(h.nativeOffWithGuard());
}

TEST_F(TakeoverOverTime, PausingTwiceReturnsToTheFormerStateAndRegistersTheSameShortcutsAgain) {
    controller.refresh();
    controller.setPaused(true);
    controller.refresh();
    EXPECT_EQ(controller.state(), State::paused);
    EXPECT_TRUE(h.native.enabled);
    EXPECT_FALSE(h.guard.running);
    EXPECT_FALSE(controller.isWatching());
    controller.setPaused(false);
    controller.refresh();
    EXPECT_EQ(controller.state(), State::answering);
    // Pausing registers an empty list, which is why the same {W, C} is registered anew on resuming
    // instead of being skipped as unchanged. The outer parentheses keep the macro from splitting
    // its arguments at the commas.
    EXPECT_EQ(h.triggers.registrations, (std::vector<Ids>{{W, C}, {}, {W, C}}));
    EXPECT_TRUE(h.nativeOffWithGuard());
}

// As on X, where the window manager's own switcher holds Command-Tab (Alt-Tab) while it is on.
TEST_F(TakeoverOverTime, ACommandTabHeldByTheSystemSwitcherIsRegisteredOnceItIsOff) {
    // Evaluated when a registration is made, so W is granted only if the switcher is already off
    // by then. Registering first would be refused and end in cannotReplaceNativeSwitcher.
    h.triggers.refuses = [&](const platform::UUID& id) { return id == W && h.native.enabled; };
    controller.refresh();
    EXPECT_EQ(h.journal, (std::vector<std::string>{"guard.start", "native.off", "register"}));
    EXPECT_FALSE(controller.cannotReplaceNativeSwitcher());
    EXPECT_TRUE(h.nativeOffWithGuard());

    // Paused it gives the key back; resumed it takes the system switcher first again.
    controller.setPaused(true);
    controller.refresh();
    EXPECT_TRUE(h.native.enabled);
    // Nothing is taken over at this point, so the journal can be emptied without upsetting the
    // guard check at the end.
    h.journal.clear();
    controller.setPaused(false);
    controller.refresh();
    EXPECT_EQ(h.journal, (std::vector<std::string>{"guard.start", "native.off", "register"}));
    EXPECT_FALSE(controller.cannotReplaceNativeSwitcher());

    // Held by another client, the key stays refused: the system switcher comes back.
    h.triggers.refused = {W};
    // The list changes from {W, C} to {W} so that the refresh really registers again; with an
    // unchanged list it would keep the earlier result and not meet the refusal.
    h.settings.value.switchers = {SwitcherConfig::allWindows()};
    controller.refresh();
    EXPECT_TRUE(h.native.enabled);
    EXPECT_FALSE(h.guard.running);
    EXPECT_TRUE(controller.cannotReplaceNativeSwitcher());
}

TEST_F(TakeoverOverTime, ReleasingSwitchesTheSystemSwitcherOnBeforeStoppingTheGuard) {
    controller.refresh();
    // Cleared while the switcher is off and guarded, so the final replay no longer knows about the
    // takeover. The exact comparison below is what proves that native.on comes before guard.stop.
    h.journal.clear();
    h.settings.value.switchers = switchers(Switchers::optionTab);
    controller.refresh();
    EXPECT_EQ(h.journal, (std::vector<std::string>{"register", "native.on", "guard.stop"}));
    EXPECT_FALSE(controller.cannotReplaceNativeSwitcher());
    EXPECT_FALSE(controller.isWatching());
}

TEST_F(TakeoverOverTime, GrantingAccessibilityIsNoticedWithinASecond) {
    h.permissions.granted.accessibility = false;
    controller.refresh();
    ASSERT_EQ(controller.state(), State::noAccessibility);
    h.permissions.granted.accessibility = true;
    // Stops just short of the full second to show that the watch does not fire early; the next
    // 0.001 completes it.
    h.advance(0.999);
    EXPECT_EQ(controller.state(), State::noAccessibility);
    h.advance(0.001);
    EXPECT_EQ(controller.state(), State::answering);
    EXPECT_EQ(h.triggers.registrations, (std::vector<Ids>{{}, {W, C}}));
    EXPECT_TRUE(h.nativeOffWithGuard());
    EXPECT_TRUE(controller.isWatching()) << "the watch stays while the system switcher is off";
}

TEST_F(TakeoverOverTime, TheWatchEndsWhenNothingCanChangeUnseen) {
    // Without a Command-Tab switcher no takeover is wanted, which leaves secure input as the only
    // reason to watch.
    h.settings.value.switchers = switchers(Switchers::optionTab);
    h.secureInput.enabled = true;
    controller.refresh();
    ASSERT_TRUE(controller.isWatching());
    h.secureInput.enabled = false;
    h.advance(1);
    EXPECT_EQ(controller.state(), State::answering);
    EXPECT_FALSE(controller.isWatching());
    // Reads of the permissions serve as a trace of refreshes, since one that changes nothing would
    // leave no other mark.
    const int reads = h.permissions.reads;
    h.advance(10);
    EXPECT_EQ(h.permissions.reads, reads) << "no refresh after the watch ended";
}

TEST_F(TakeoverOverTime, TheWatchRefreshesOncePerSecond) {
    h.permissions.granted.accessibility = false;
    controller.refresh();
    int announcements = 0;
    auto subscription = controller.objectWillChange.sink([&] { ++announcements; });
    // The watch fires at 1, 2, 3, 4 and 5 seconds; the sixth would come at 6. Five refreshes with
    // two announcements each make 10.
    h.advance(5.5);
    EXPECT_EQ(announcements, 5 * 2) << "a refresh announces the state and the flag";
    EXPECT_EQ(controller.state(), State::noAccessibility);
    EXPECT_TRUE(controller.isWatching());
}

TEST_F(TakeoverOverTime, RefreshesFromOutsideDoNotPostponeTheWatch) {
    h.permissions.granted.accessibility = false;
    controller.refresh();
    h.advance(0.5);
    // The watch is due at 1.0 from the first refresh. If this call at 0.5 restarted the second,
    // the watch would come at 1.5 and the state at 1.0 would still be noAccessibility.
    controller.refresh(); // a shortcut press
    h.permissions.granted.accessibility = true;
    h.advance(0.5);
    EXPECT_EQ(controller.state(), State::answering) << "the watch keeps its one-second pace";
}

TEST_F(TakeoverOverTime, TheWatchRestartsAGuardThatDied) {
    controller.refresh();
    // The guard goes away without the controller being told, so the switcher stays off and
    // unguarded until the next watch, at most a second later.
    h.guard.die();
    h.advance(1);
    EXPECT_EQ(h.guard.starts, 2);
    EXPECT_TRUE(h.nativeOffWithGuard());
    EXPECT_EQ(h.native.sets, 1) << "it stayed off; no need to switch it off again";
}

TEST_F(TakeoverOverTime, TheWatchSwitchesTheSystemSwitcherOffAgainWhenSomethingTurnedItOn) {
    controller.refresh();
    // Set directly on the fake, as if another program had done it. The guard is still running, so
    // the watch must switch off again without a second start.
    h.native.enabled = true;
    h.advance(1);
    EXPECT_TRUE(h.nativeOffWithGuard());
    EXPECT_EQ(h.guard.starts, 1);
}

TEST_F(TakeoverOverTime, ADeadGuardThatCannotRestartTurnsTheSystemSwitcherBackOn) {
    controller.refresh();
    h.guard.die();
    h.guard.startSucceeds = false;
    // With no guard to be had, giving the system switcher back is the only allowed outcome. The
    // watch then ends too, so recovery depends on a refresh from outside, as the second half
    // shows.
    h.advance(1);
    EXPECT_TRUE(h.native.enabled);
    EXPECT_TRUE(controller.cannotReplaceNativeSwitcher());
    EXPECT_FALSE(controller.isWatching());

    h.guard.startSucceeds = true;
    controller.refresh();
    EXPECT_TRUE(h.nativeOffWithGuard()) << "the next refresh tries again";
    EXPECT_FALSE(controller.cannotReplaceNativeSwitcher());
}

// Option-Tab alone wants no takeover, so the one seen here comes from the recorder only and must
// go when it closes. The flag takes effect at the refresh that follows it.
TEST_F(TakeoverOverTime, ClosingTheRecorderBringsBackTheNormalDecision) {
    h.settings.value.switchers = switchers(Switchers::optionTab);
    controller.setRecordingShortcut(true);
    controller.refresh();
    ASSERT_TRUE(h.nativeOffWithGuard());
    controller.setRecordingShortcut(false);
    controller.refresh();
    EXPECT_TRUE(h.native.enabled);
    EXPECT_FALSE(h.guard.running);
    EXPECT_EQ(h.triggers.registered(), (Ids{W, C}));
    EXPECT_FALSE(controller.isWatching());
}

TEST_F(TakeoverOverTime, AnnouncesBeforeEveryAssignmentAlsoWhenNothingChanges) {
    std::vector<std::pair<State, bool>> seen;
    // Reads the values at the moment of the announcement, which still are the old ones. In the
    // first refresh it sees paused and false before the state is set, then answering and false
    // before the flag becomes true.
    auto subscription = controller.objectWillChange.sink(
        [&] { seen.emplace_back(controller.state(), controller.cannotReplaceNativeSwitcher()); });
    h.guard.startSucceeds = false;
    controller.refresh();
    EXPECT_EQ(seen, (std::vector<std::pair<State, bool>>{{State::paused, false},
                                                         {State::answering, false}}));
    seen.clear();
    controller.refresh();
    EXPECT_EQ(seen, (std::vector<std::pair<State, bool>>{{State::answering, true},
                                                         {State::answering, true}}));
}

TEST_F(TakeoverOverTime, RestoringSwitchesOnAndLeavesTheGuard) {
    controller.refresh();
    // Leaves the guard running, which is harmless while the switcher is on and lets the next
    // refresh take over without starting it again.
    controller.restoreNativeSwitcher();
    EXPECT_TRUE(h.native.enabled);
    EXPECT_TRUE(h.guard.running);
    controller.refresh();
    EXPECT_TRUE(h.nativeOffWithGuard());
    EXPECT_EQ(h.guard.starts, 1);
}

// MARK: - Shutdown

TEST_F(TakeoverOverTime, ShutdownGivesEverythingBackAndEndsTheWatch) {
    controller.refresh();
    controller.shutdown();
    EXPECT_EQ(h.triggers.registrations, (std::vector<Ids>{{W, C}, {}}));
    EXPECT_TRUE(h.native.enabled);
    EXPECT_FALSE(h.guard.running);
    EXPECT_FALSE(controller.isWatching());
    // A copy, so that entries added later show up as a difference.
    const auto journal = h.journal;
    h.advance(5);
    EXPECT_EQ(h.journal, journal) << "nothing runs after shutdown";
}

TEST_F(TakeoverOverTime, ShutdownSwitchesTheSystemSwitcherOnEvenWhenThisControllerDidNot) {
    // The switcher is off with no refresh having happened, as a controller might find it at
    // launch. Shutdown must not depend on remembering a takeover: it switches on, stops the guard
    // and registers the empty list regardless.
    h.native.enabled = false;
    controller.shutdown();
    EXPECT_TRUE(h.native.enabled);
    EXPECT_EQ(h.guard.stops, 1);
    EXPECT_EQ(h.triggers.registrations, std::vector<Ids>{{}});
}

// Being off is not enough reason to touch a switcher that cannot be controlled, while the guard is
// stopped in any case.
TEST_F(TakeoverOverTime, ShutdownWithoutControlLeavesTheSystemSwitcherAlone) {
    h.native.controllable = false;
    h.native.enabled = false;
    controller.refresh();
    controller.shutdown();
    EXPECT_EQ(h.native.sets, 0);
    EXPECT_EQ(h.guard.stops, 1);
}

TEST_F(TakeoverOverTime, AQueuedWatchDoesNothingOnceTheControllerIsGone) {
    h.permissions.granted.accessibility = false;
    controller.refresh();
    ASSERT_FALSE(h.queue.isEmpty());
    // The queue outlives the controller and may still hold its watch, so the queued work must not
    // use the destroyed object. Reads are counted only after this, so that any rise comes from the
    // leftover watch.
    h.controller.reset();
    const int reads = h.permissions.reads;
    h.advance(3);
    EXPECT_EQ(h.permissions.reads, reads);
}
