#pragma once

#include "Protocols/NativeSwitcherControlling.h"

#include <mutex>

namespace ferrow {

// An on/off flag in place of the system switcher, so that a takeover can be watched through
// it. Any thread.
class InMemoryNativeSwitcher final : public NativeSwitcherControlling {
public:
    explicit InMemoryNativeSwitcher(bool canControl = true, bool enabled = true)
        : enabled_(enabled), canControl_(canControl) {}

    bool canControl() const override { return canControl_; }
    bool isNativeSwitcherEnabled() const override {
        std::lock_guard guard(lock_);
        return enabled_;
    }
    // Also when canControl() is false: nothing here stands in the way.
    void setNativeSwitcherEnabled(bool enabled) override {
        std::lock_guard guard(lock_);
        enabled_ = enabled;
    }

private:
    mutable std::mutex lock_;
    bool enabled_;
    const bool canControl_;
};

} // namespace ferrow
