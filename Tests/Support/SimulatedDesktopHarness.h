#pragma once

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "SimulatedDesktop/SceneBuilder.h"
#include "SimulatedDesktop/SimulatedDesktop.h"
#include "Tests/Support/QueueDriver.h"

namespace ferrow::testing {

// A simulated desktop on its own test clock and main queue, which the test drives by hand.
struct SimulatedDesktopHarness {
    explicit SimulatedDesktopHarness(platform::simulated::Scene scene = {})
        : desktop(clock, queue, std::move(scene)) {}

    // Delivers everything sent so far, the observers' notifications included.
    void settle() { runUntilIdle(queue); }

    platform::TestClock clock;
    platform::MainQueue queue{clock};
    platform::simulated::SimulatedDesktop desktop;
};

} // namespace ferrow::testing
