/*
 * Runs two threads of accessibility, window server and Space reads against one simulated desktop
 * while the main thread opens, moves, focuses and closes windows for 200 rounds. The searcher
 * loops until the main thread raises a flag; the reader stops by itself once app 503 has quit
 * under its reads. The checks at the end hold for any interleaving: the app is gone, its end was
 * announced once, and at least one accessibility notification arrived.
 */
#include "Tests/Support/RemoteToken.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <thread>
#include <vector>

namespace ferrow::platform::simulated {
namespace {

namespace pf = privatefunctions;
using ferrow::testing::remoteToken;
using ferrow::testing::SimulatedDesktopHarness;

// At namespace scope because count is a plain function and has no captures through which to reach
// a local counter.
std::atomic<int> delivered{0};

void count(const ax::AXObserver&, const ax::AXUIElement&, const std::string&, std::uint64_t) {
    ++delivered;
}

// The other-Space search and an app quitting halfway through a read run on background threads
// while the main thread changes the desktop and delivers its notifications.
TEST(SimulatedDesktopConcurrency, BackgroundReadsMeetStepsAndDeliveries) {
    SimulatedDesktopHarness harness(SceneBuilder()
                                        .display("Main", {0, 0, 1440, 900})
                                        .spaces(2)
                                        .app(501, "com.apple.Safari", "Safari")
                                        .window({.number = 101})
                                        .window({.number = 102, .spaces = {2}})
                                        .app(502, "com.apple.mail", "Mail")
                                        .window({.number = 201})
                                        .app(503, "com.apple.Notes", "Notes")
                                        .faults({.quitsAfterMessages = 300})
                                        .window({.number = 301})
                                        .build());
    auto& desktop = harness.desktop;
    auto services = desktop.services();
    auto& ax = services.accessibility;
    auto create = std::any_cast<pf::AXUIElementCreateWithRemoteToken>(
        services.symbols.lookup("_AXUIElementCreateWithRemoteToken"));
    auto windowID =
        std::any_cast<pf::AXUIElementGetWindow>(services.symbols.lookup("_AXUIElementGetWindow"));
    auto spaces = std::any_cast<pf::CGSCopyManagedDisplaySpaces>(
        services.symbols.lookup("CGSCopyManagedDisplaySpaces"));

    std::atomic<int> terminated{0};
    services.workspace.notificationCenter().addObserver(
        workspace::didTerminateApplication, [&](const workspace::Notification&) { ++terminated; });
    ax::AXObserver observer;
    ASSERT_EQ(ax.observerCreate(501, count, observer), ax::AXError::success);
    for (const char* name : {ax::names::windowCreated, ax::names::focusedWindowChanged,
                             ax::names::windowMoved, ax::names::elementDestroyed})
        ax.observerAddNotification(observer, ax.createApplication(501), name, 1);
    // Notifications wait until their observer's source is on the queue, so without this line
    // delivered would stay 0.
    harness.queue.addSource(ax.observerGetRunLoopSource(observer));

    std::atomic<bool> done{false};
    std::thread searcher([&] {
        while (!done) {
            // Guesses element identifiers 0 to 39 of app 501; those that name no element give an
            // empty result and are skipped.
            for (std::uint64_t number = 0; number < 40; ++number) {
                auto element = create(remoteToken(501, number));
                if (!element)
                    continue;
                cf::Value subrole;
                ax.copyAttributeValue(*element, ax::names::subrole, subrole);
                std::uint32_t window = 0;
                windowID(*element, &window);
            }
            services.windowServer.copyWindowInfo(cg::kCGWindowListExcludeDesktopElements, 0);
            spaces(SimulatedDesktop::connectionID);
        }
    });
    std::thread reader([&] {
        cf::Value value;
        // Each pass sends 503 two messages, a window list read and a title read. With
        // quitsAfterMessages at 300 that allows about 150 passes before the list read fails and
        // ends the loop.
        while (ax.copyAttributeValue(ax.createApplication(503), ax::names::windows, value) ==
               ax::AXError::success)
            ax.copyAttributeValue(desktop.windowElement(301), ax::names::title, value);
    });

    for (int round = 0; round < 200; ++round) {
        auto opened = desktop.openWindow({.pid = 501});
        desktop.move(opened, {static_cast<double>(round), 40});
        // Even rounds show Space 1 and odd rounds Space 2. Every third round, starting with round
        // 0, focuses Mail's window 201 instead of the new one, so the front app changes as well.
        desktop.switchSpace(round % 2 + 1);
        desktop.focus(round % 3 ? opened : 201);
        desktop.close(opened);
        harness.settle();
    }
    // Has to come before the join, as the searcher has no other way out of its loop.
    done = true;
    searcher.join();
    reader.join();
    // Runs after the reader has ended, so that the termination its reads brought about is
    // delivered before it is counted.
    harness.settle();

    EXPECT_FALSE(desktop.app(503));
    EXPECT_EQ(terminated, 1);
    EXPECT_GT(delivered, 0);
}

} // namespace
} // namespace ferrow::platform::simulated
