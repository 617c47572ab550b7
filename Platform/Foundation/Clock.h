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
    // Saturates: a delay of "for ever" must not wrap round into the past.
    friend constexpr Instant operator+(Instant instant, Duration d) {
        if (d > Duration::zero() && instant.sinceOrigin > Duration::max() - d)
            return Instant{Duration::max()};
        if (d < Duration::zero() && instant.sinceOrigin < Duration::min() - d)
            return Instant{Duration::min()};
        return Instant{instant.sinceOrigin + d};
    }
    friend constexpr Duration operator-(Instant a, Instant b) {
        return a.sinceOrigin - b.sinceOrigin;
    }
};

// Saturates at the largest durations, like the addition above; NaN counts as no time at all.
constexpr Duration seconds(double value) {
    // 2^63 nanoseconds, exact as a double; the largest count is one less.
    constexpr double limit = 9223372036854775808.0;
    double count = value * 1e9;
    if (count != count)
        return Duration::zero();
    if (count >= limit)
        return Duration::max();
    if (count <= -limit)
        return Duration::min();
    return Duration(static_cast<Duration::rep>(count));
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
