#include "Helpers/System/WorkspaceWindowEventSource.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ferrow {
namespace {

namespace sim = platform::simulated;

constexpr ProcessID alpha = 501;
constexpr int windowCount = 20;
constexpr int rounds = 100;

// Window reading stores elements on its own thread; the source must register them on the main
// thread only.
TEST(WorkspaceWindowEventSourceConcurrency, ElementsStoredOnAnotherThreadAreObserved) {
    auto builder = sim::SceneBuilder().app(alpha, "com.example.Alpha", "Alpha");
    for (int index = 0; index < windowCount; ++index)
        builder.window("Window " + std::to_string(index), {{0, 25}, {800, 600}});
    testing::SimulatedDesktopHarness harness(builder.build());
    auto& desktop = harness.desktop;
    auto services = desktop.services();
    auto store = std::make_shared<AXElementStore>();
    PrivateAPI privateAPI(desktop.symbols(), true);
    WorkspaceWindowEventSource source(services.accessibility, services.workspace, harness.queue,
                                      privateAPI, store);
    std::vector<WindowEvent> events;
    source.setOnEvent([&](const WindowEvent& event) { events.push_back(event); });
    source.start();
    harness.settle();

    const auto windows = desktop.scene().windows;
    std::atomic<bool> stored{false};
    // Read over and over, forgetting between rounds, so that every round announces each window.
    std::thread reader([&] {
        for (int round = 0; round < rounds; ++round) {
            for (const auto& window : windows)
                store->store(desktop.windowElement(window.number), window.number, alpha);
            if (round + 1 < rounds)
                for (const auto& window : windows)
                    store->remove(window.number);
        }
        stored = true;
    });
    // Meanwhile other apps come and go, so the source's own state changes on the main thread.
    for (ProcessID pid = 1000; !stored; ++pid) {
        desktop.launch({.pid = pid, .bundleIdentifier = "com.example.App", .name = "App"});
        harness.settle();
        desktop.quit(pid);
        harness.settle();
    }
    reader.join();
    harness.settle();
    events.clear();

    std::vector<WindowEvent> expected;
    for (const auto& window : windows) {
        desktop.setTitle(window.number, "Renamed");
        expected.push_back(TitleChanged{window.number});
    }
    harness.settle();
    EXPECT_EQ(events, expected);
}

} // namespace
} // namespace ferrow
