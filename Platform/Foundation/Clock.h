#pragma once

#include <chrono>
#include <compare>
#include <mutex>

namespace ferrow::platform {

using Duration = std::chrono::nanoseconds;

// A point on a clock that measures durations; it has no relation to the calendar.
struct Instant {
    Duration sinceOrigin{0};
    friend constexpr bool operator==(Instant, Instant) = default;
    friend constexpr auto operator<=>(Instant, Instant) = default;
    friend constexpr Instant operator+(Instant instant, Duration d) {
        return Instant{instant.sinceOrigin + d};
    }
    friend constexpr Duration operator-(Instant a, Instant b) {
        return a.sinceOrigin - b.sinceOrigin;
    }
};

constexpr Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

// Monotonic; keeps running while the machine sleeps where the system allows it.
class ContinuousClock final : public Clock {
public:
    Instant now() const override;
};

// A clock that moves only when a test moves it.
class TestClock final : public Clock {
public:
    Instant now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(Duration by) {
        std::lock_guard lock(mutex_);
        now_ = now_ + by;
    }

private:
    mutable std::mutex mutex_;
    Instant now_{};
};

} // namespace ferrow::platform
