/*
 * Runs window focusing and window actions against a simulated desktop, then looks at the window
 * stack, the front app and the log of system calls. Desktop builds the scene and fills the element
 * store, and Focusing and Acting add a serial queue and the object under test. Requests are
 * carried out on that queue, so a test makes its calls, drains the queue and then checks the
 * outcome. Private functions can be made missing before the first request, which is how the
 * fallback for bringing a single window forward is reached.
 */
#include "Helpers/System/SystemWindowActing.h"
#include "Helpers/System/SystemWindowFocusing.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace ferrow;
using platform::simulated::AppFaults;
using platform::simulated::SceneBuilder;
namespace names = platform::ax::names;

namespace {

constexpr ProcessID notes = 501;
constexpr ProcessID other = 600;
// No app in the scene has this process number, so it plays an app that has already quit.
constexpr ProcessID ended = 777;

// Notes has three windows behind the front app's one; all four are in the store.
struct Desktop {
    // The order of the windows here is the starting stack, front to back: 400, 300, 301, 302.
    Desktop()
        : harness(SceneBuilder()
                      .display("Main", {0, 0, 1440, 900})
                      .app(other, "com.example.Other", "Other")
                      .window({.number = 400, .title = "Other"})
                      .app(notes, "com.apple.Notes", "Notes")
                      .window({.number = 300, .title = "One"})
                      .window({.number = 301, .title = "Two"})
                      .window({.number = 302, .title = "Three"})
                      .frontmost(other)
                      .build()) {
        // The store links a window number to its accessibility element and process. A test makes a
        // window unknown by removing its entry, while the window itself stays on the desktop.
        for (auto [window, pid] :
             {std::pair{400u, other}, {300u, notes}, {301u, notes}, {302u, notes}})
            store.store(desktop().windowElement(window), window, pid);
    }

    platform::simulated::SimulatedDesktop& desktop() { return harness.desktop; }
    // The window numbers from front to back, in the order the scene keeps them.
    std::vector<WindowNumber> stack() const {
        std::vector<WindowNumber> numbers;
        for (const auto& window : harness.desktop.scene().windows)
            numbers.push_back(window.number);
        return numbers;
    }

    ferrow::testing::SimulatedDesktopHarness harness;
    AXElementStore store;
};

struct Focusing : Desktop {
    // Builds the object on first use, so a test can first remove symbols from the desktop. api is
    // filled before system, which is given a reference to it.
    SystemWindowFocusing& focusing() {
        if (!system) {
            api.emplace(desktop().symbols(), true);
            system.emplace(store, desktop().services().workspace,
                           desktop().services().accessibility, *api, queue);
        }
        return *system;
    }
    // Waits for what was queued so far.
    void drain() {
        // On a serial queue an empty job runs after the jobs queued before it, so returning from
        // sync means that they are done. settle then runs what they left for the main queue.
        queue.sync([] {});
        harness.settle();
    }

    platform::SerialDispatchQueue queue{SystemWindowFocusing::queueLabel,
                                        SystemWindowFocusing::queueQuality};
    std::optional<PrivateAPI> api;
    // Declared last, so it is destroyed first, while the queue, the private functions, the store
    // and the desktop it was given still exist.
    std::optional<SystemWindowFocusing> system;
};

// onlyThisWindow is the argument passed to focus, and alone is the expected outcome. They differ
// in the rows where a private function is missing: the request is made, but the app's other
// windows come along.
struct OnlyWindowRow {
    std::string name;
    std::optional<std::string> missing; // a private function the system lacks
    bool onlyThisWindow = true;
    bool alone = true; // the window came forward by itself
    friend void PrintTo(const OnlyWindowRow& row, std::ostream* out) { *out << row.name; }
};

class FocusOnlyChosenWindow : public ::testing::TestWithParam<OnlyWindowRow> {};

TEST_P(FocusOnlyChosenWindow, BringsTheAppsOtherWindowsForwardOnlyOnTheFallBack) {
    const auto& row = GetParam();
    Focusing scene;
    // Must come before the first call of focusing(), which creates the PrivateAPI over these
    // symbols.
    if (row.missing)
        scene.desktop().symbols().makeMissing(*row.missing);
    scene.focusing().focus(301, notes, row.onlyThisWindow);
    scene.drain();

    auto& log = scene.desktop().log();
    const auto raised = scene.desktop().raisedWindows();
    ASSERT_EQ(scene.desktop().scene().frontmost, notes);
    EXPECT_EQ(scene.stack().front(), 301u);
    // When the window comes alone, 301 moves from third place to the front and the rest keep their
    // order: 400, 300, 301, 302 becomes 301, 400, 300, 302. Window 400 of the other app therefore
    // stays ahead of 300 and 302.
    if (row.alone) {
        // This also holds when nothing was raised; the stack below is what proves that 301 moved.
        EXPECT_TRUE(std::ranges::all_of(raised, [](auto window) { return window == 301u; }))
            << ::testing::PrintToString(raised);
        EXPECT_EQ(scene.stack(), (std::vector<WindowNumber>{301, 400, 300, 302}));
        EXPECT_EQ(log.count("NSRunningApplication.activate"), 0u);
        EXPECT_EQ(log.count("AXUIElementSetAttributeValue", names::main), 0u);
        EXPECT_EQ(scene.desktop().symbols().postedEventRecords().size(), 2u);
    } else {
        // On the fallback the app is activated in the ordinary way and its other windows are
        // raised too, yet 301 must still end in front, as checked above.
        EXPECT_NE(std::ranges::find(raised, 300u), raised.end());
        EXPECT_NE(std::ranges::find(raised, 302u), raised.end());
        EXPECT_EQ(log.count("NSRunningApplication.activate"), 1u);
        EXPECT_EQ(log.count("AXUIElementSetAttributeValue", names::main), 1u);
    }
    // A caller that does not ask for a single window must not reach the private functions, even
    // when they are present, as in NotAsked.
    if (!row.onlyThisWindow) {
        for (auto name :
             {"GetProcessForPID", "_SLPSSetFrontProcessWithOptions", "SLPSPostEventRecordTo"})
            EXPECT_EQ(log.count(name), 0u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FocusOnlyChosenWindow,
    ::testing::Values(OnlyWindowRow{"AllPresent", std::nullopt},
                      OnlyWindowRow{"ProcessLookupMissing", "GetProcessForPID", true, false},
                      OnlyWindowRow{"SetFrontMissing", "_SLPSSetFrontProcessWithOptions", true,
                                    false},
                      OnlyWindowRow{"PostRecordMissing", "SLPSPostEventRecordTo", true, false},
                      OnlyWindowRow{"NotAsked", std::nullopt, false, false},
                      OnlyWindowRow{"NotAskedAllMissing", "GetProcessForPID", false, false}),
    [](const auto& info) { return info.param.name; });

TEST(SystemWindowFocusingTests, PostsTwoRecordsThatDifferOnlyInTheirSequenceByte) {
    Focusing scene;
    scene.focusing().focus(300, notes, true);
    scene.drain();

    const auto records = scene.desktop().symbols().postedEventRecords();
    ASSERT_EQ(records.size(), 2u);
    // The buffer starts as zeros and a few offsets are filled in, so a stray byte elsewhere in a
    // record fails the comparison as well.
    platform::Bytes expected(248, 0);
    expected[0x04] = 0xF8;
    for (std::size_t offset = 0x20; offset <= 0x2F; ++offset)
        expected[offset] = 0xFF;
    expected[0x3A] = 0x10;
    expected[0x3C] = 0x2C;
    expected[0x3D] = 0x01;
    // The sequence is 1 for the first record and 2 for the second, hence the index of sequence -
    // 1. The same buffer is reused, so nothing else may differ between them. The cast to int in
    // the message prints a number instead of a character.
    for (std::uint8_t sequence : {1, 2}) {
        expected[0x08] = sequence;
        EXPECT_EQ(records[sequence - 1], expected) << "record " << int{sequence};
    }
}

// Two things keep the window out of sight, the hidden app and its own minimised state, and one
// focus request must undo both before the window can be in front.
TEST(SystemWindowFocusingTests, RestoresAMinimisedWindowOfAHiddenAppAndRaisesIt) {
    Focusing scene;
    scene.desktop().minimize(301);
    scene.desktop().hide(notes);
    scene.focusing().focus(301, notes, false);
    scene.drain();

    EXPECT_FALSE(scene.desktop().app(notes)->isHidden);
    EXPECT_EQ(scene.desktop().log().count("NSRunningApplication.unhide"), 1u);
    EXPECT_FALSE(scene.desktop().window(301)->isMinimized);
    EXPECT_EQ(scene.desktop().scene().frontmost, notes);
    EXPECT_EQ(scene.stack().front(), 301u);
}

TEST(SystemWindowFocusingTests, AWindowTheStoreDoesNotKnowStillBringsItsAppForward) {
    Focusing scene;
    scene.desktop().hide(notes);
    // The window is still on the desktop, but without an entry there is no element to raise.
    scene.store.remove(302);
    scene.focusing().focus(302, notes, true);
    scene.drain();

    EXPECT_FALSE(scene.desktop().app(notes)->isHidden);
    EXPECT_EQ(scene.desktop().log().count("NSRunningApplication.unhide"), 1u);
    EXPECT_EQ(scene.desktop().scene().frontmost, notes);
    // Although a single window was asked for, an unknown one does not start on the private
    // functions.
    EXPECT_EQ(scene.desktop().log().count("GetProcessForPID"), 0u);
}

TEST(SystemWindowFocusingTests, CarriesOutFocusRequestsInTheOrderOfTheCalls) {
    Focusing scene;
    scene.focusing().focus(300, notes, true);
    scene.focusing().focus(302, notes, true);
    scene.drain();

    const auto raised = scene.desktop().raisedWindows();
    ASSERT_FALSE(raised.empty());
    // Looking at the two ends of the list leaves room for a window that is raised more than once.
    // The stack then shows that the later request had the last word.
    EXPECT_EQ(raised.front(), 300u);
    EXPECT_EQ(raised.back(), 302u);
    EXPECT_EQ(scene.stack().front(), 302u);
}

TEST(SystemWindowFocusingTests, ActivatingAnAppUnhidesItAndBringsOnlyItsFocusedWindow) {
    Focusing scene;
    scene.desktop().hide(notes);
    scene.focusing().activate(notes);
    // An ended process must be passed over: the activation count stays at 1 and notes keeps the
    // front.
    scene.focusing().activate(ended);
    scene.drain();

    EXPECT_FALSE(scene.desktop().app(notes)->isHidden);
    EXPECT_EQ(scene.desktop().scene().frontmost, notes);
    EXPECT_EQ(scene.desktop().log().count("NSRunningApplication.activate"), 1u);
}

// Jobs still waiting when the focusing goes must not run after the desktop it was given is gone
// (at exit the process-wide queue would run them over freed services): going waits for them.
TEST(SystemWindowFocusingTests, GoingWaitsForTheJobsItQueued) {
    Focusing scene;
    scene.focusing();
    std::atomic<bool> released = false;
    // Occupies the serial queue, so the focus job queued behind it is still waiting when reset is
    // called below.
    scene.queue.async([&released] {
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    scene.focusing().focus(302, notes, true);
    // The release has to come from another thread, because reset blocks this one until the queue
    // has worked through the jobs. Releasing after reset on this thread would never be reached.
    std::thread releaser([&released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
    });
    scene.system.reset();
    // There is no drain here on purpose of the check: the raised window shows that the job had
    // finished by the time reset returned.
    EXPECT_FALSE(scene.desktop().raisedWindows().empty());
    // The thread refers to the local flag, and a thread that is still joinable when destroyed ends
    // the program.
    releaser.join();
}

// The counterpart of Focusing for window actions. It needs no private functions, so the object is
// built together with the scene.
struct Acting : Desktop {
    SystemWindowActing& acting() { return system; }
    void drain() {
        queue.sync([] {});
        harness.settle();
    }

    platform::SerialDispatchQueue queue{SystemWindowActing::queueLabel,
                                        SystemWindowActing::queueQuality};
    // Comes after the queue it is given, and is destroyed before the queue, the store and the
    // desktop.
    SystemWindowActing system{store, desktop().services().workspace,
                              desktop().services().accessibility, queue};
};

// window is 0 in the rows that act on a whole app.
struct ActionRow {
    std::string name;
    WindowAction action;
    WindowNumber window;
    ProcessID pid;
    // What must hold of the desktop afterwards.
    std::function<bool(const platform::simulated::SimulatedDesktop&)> reached;
    friend void PrintTo(const ActionRow& row, std::ostream* out) { *out << row.name; }
};

class WindowActions : public ::testing::TestWithParam<ActionRow> {};

TEST_P(WindowActions, ReachTheSimulatedApp) {
    const auto& row = GetParam();
    Acting scene;
    // The action may still be waiting on the queue when this returns, so the desktop is judged
    // after the drain.
    scene.acting().perform(row.action, row.window, row.pid);
    scene.drain();
    EXPECT_TRUE(row.reached(scene.desktop()));
}

// The outcome for a target that does not exist: notes still runs unhidden, and 301 is still open
// and not minimised. Presence is tested before the state is read, since a lookup is empty once the
// app or window is gone.
bool untouched(const platform::simulated::SimulatedDesktop& desktop) {
    return desktop.app(notes) && !desktop.app(notes)->isHidden && desktop.window(301) &&
           !desktop.window(301)->isMinimized;
}

// The first four rows also look at a neighbour, so an action that reaches too far fails: closing
// 301 must leave 300 and 302, and quitting notes must leave the other app. The last four aim at
// window 999, which the store does not hold, or at the ended process.
INSTANTIATE_TEST_SUITE_P(
    Rows, WindowActions,
    ::testing::Values(
        ActionRow{"Close", WindowAction::close, 301, notes,
                  [](const auto& desktop) {
                      return !desktop.window(301) && desktop.window(300) && desktop.window(302);
                  }},
        ActionRow{"Minimize", WindowAction::minimize, 301, notes,
                  [](const auto& desktop) {
                      return desktop.window(301)->isMinimized && !desktop.window(300)->isMinimized;
                  }},
        ActionRow{"HideApp", WindowAction::hideApp, 0, notes,
                  [](const auto& desktop) {
                      return desktop.app(notes)->isHidden && !desktop.app(other)->isHidden;
                  }},
        ActionRow{"QuitApp", WindowAction::quitApp, 0, notes,
                  [](const auto& desktop) { return !desktop.app(notes) && desktop.app(other); }},
        ActionRow{"CloseUnknownWindow", WindowAction::close, 999, notes, untouched},
        ActionRow{"MinimizeUnknownWindow", WindowAction::minimize, 999, notes, untouched},
        ActionRow{"HideEndedApp", WindowAction::hideApp, 0, ended, untouched},
        ActionRow{"QuitEndedApp", WindowAction::quitApp, 0, ended, untouched}),
    [](const auto& info) { return info.param.name; });

TEST(SystemWindowActingTests, CloseDoesNothingWhenTheCloseButtonCannotBeRead) {
    Acting scene;
    // The window keeps its entry in the store, so the action gets as far as asking the app, and it
    // is the app's accessibility that fails.
    scene.desktop().setFaults(notes, AppFaults{.apiDisabled = true});
    scene.acting().perform(WindowAction::close, 301, notes);
    scene.drain();

    EXPECT_TRUE(scene.desktop().window(301));
    // The open window alone could also mean a press without effect; the log shows that none was
    // sent.
    EXPECT_EQ(scene.desktop().log().count("AXUIElementPerformAction", names::press), 0u);
}

} // namespace
