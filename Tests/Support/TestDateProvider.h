#pragma once

#include "Protocols/DateProviding.h"

#include <mutex>

namespace ferrow::testing {

// A date that moves only when the test moves it; safe to read from any thread.
class TestDateProvider final : public DateProviding {
public:
    explicit TestDateProvider(Date start) : now_(start) {}

    Date now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        now_ = now_.addingSeconds(seconds);
    }

private:
    mutable std::mutex mutex_;
    Date now_;
};

} // namespace ferrow::testing
