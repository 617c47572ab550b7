/*
 * Checks that keys typed and secure input switched on worker threads are routed without loss while
 * the main thread runs the queue. The tap is attached before the threads start, and after they are
 * joined a final settle empties the queue, so the counts are compared at rest.
 */
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ferrow::platform::simulated {
namespace {

namespace et = eventtap;
using ferrow::testing::SimulatedDesktopHarness;

constexpr std::int32_t frontPid = 501;
constexpr int keysPerThread = 200;

std::atomic<int> tapped{0};

// Swallows the presses and releases of even keys.
et::CGEvent* swallowEven(et::CGEventTapProxy, et::CGEventType type, et::CGEvent* event, void*) {
    ++tapped;
    // The mask asks for key presses and releases, but notices that a tap was disabled arrive
    // outside it; they go through before a key code is read.
    if (type != et::CGEventType::keyDown && type != et::CGEventType::keyUp)
        return event;
    return event->integerValueField(et::kCGKeyboardEventKeycode) % 2 == 0 ? nullptr : event;
}

// Two threads type while a third turns secure input on and off and reads the flags; the main
// thread carries every event its way. Each key ends either swallowed or with the app in front.
TEST(SimulatedKeyboardConcurrency, StepsFromAnyThreadMeetTheRoutingOnTheMainThread) {
    SimulatedDesktopHarness harness(
        SceneBuilder().app(frontPid, "com.apple.TextEdit", "TextEdit").frontmost(frontPid).build());
    auto& keyboard = harness.desktop.keyboard();
    auto& taps = harness.desktop.services().eventTap;
    auto port = taps.tapCreate(
        et::CGEventTapLocation::sessionEventTap, et::CGEventTapPlacement::headInsertEventTap,
        et::CGEventTapOptions::defaultTap,
        et::CGEventMaskBit(et::CGEventType::keyDown) | et::CGEventMaskBit(et::CGEventType::keyUp),
        &swallowEven, nullptr);
    ASSERT_TRUE(port);
    auto source = taps.machPortCreateRunLoopSource(*port, 0);
    harness.queue.addSource(source);

    // Counts the two typing threads still at work; the toggling thread and the main loop both stop
    // at zero.
    std::atomic<int> typing{2};
    std::vector<std::thread> threads;
    for (std::uint16_t first : {std::uint16_t{0}, std::uint16_t{1}})
        threads.emplace_back([&, first] {
            for (int index = 0; index < keysPerThread; ++index)
                keyboard.typeKey(static_cast<std::uint16_t>(first + 2 * (index % 20)));
            --typing;
        });
    // Each round ends with secure input off. While it is on, even keys bypass the tap and arrive,
    // so no exact split can be expected.
    threads.emplace_back([&] {
        while (typing > 0) {
            harness.desktop.setSecureInput(true);
            taps.eventSourceFlagsState(et::CGEventSourceStateID::combinedSessionState);
            harness.desktop.setSecureInput(false);
        }
    });
    while (typing > 0)
        harness.queue.runPending();
    for (auto& thread : threads)
        thread.join();
    harness.settle();

    const auto arrived = keyboard.inputLog(frontPid).size();
    const auto swallowed = keyboard.swallowed().size();
    // Two threads, 200 keys each, a press and a release per key: 800 events.
    EXPECT_EQ(arrived + swallowed, 2u * 2 * keysPerThread);
    for (const auto& input : keyboard.swallowed())
        EXPECT_EQ(input.keyCode % 2, 0);
    taps.machPortInvalidate(*port);
    harness.queue.removeSource(source);
}

} // namespace
} // namespace ferrow::platform::simulated
