/*
 * Keeps two on-or-off display settings in separate atomics, so one thread can set them while
 * another reads them without a lock. Setting one leaves the other as it was, and nobody is
 * notified.
 */
#pragma once

#include "DisplayOptions/DisplayOptions.h"

#include <atomic>

namespace ferrow::platform::simulated {

// Both options off until a test turns them on.
class SimulatedDisplayOptions final : public displayoptions::DisplayOptions {
public:
    bool accessibilityDisplayShouldReduceMotion() const override { return reduceMotion_; }
    bool accessibilityDisplayShouldIncreaseContrast() const override { return increaseContrast_; }

    void setReduceMotion(bool on) { reduceMotion_ = on; }
    void setIncreaseContrast(bool on) { increaseContrast_ = on; }

private:
    std::atomic<bool> reduceMotion_{false};
    std::atomic<bool> increaseContrast_{false};
};

} // namespace ferrow::platform::simulated
