/*
 * Keeps a moment as one double and does plain arithmetic on it, with no time zone involved.
 */
#pragma once

#include <compare>

namespace ferrow::platform {

// An absolute point in time: seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;

    static Date now();
    static constexpr Date fromSecondsSince1970(double seconds) { return Date{seconds}; }

    constexpr Date addingSeconds(double seconds) const { return Date{secondsSince1970 + seconds}; }
    constexpr double secondsSince(Date other) const {
        return secondsSince1970 - other.secondsSince1970;
    }

    friend constexpr bool operator==(Date, Date) = default;
    // The order is partial because of the double: a NaN date is neither before, after nor equal to
    // another.
    friend constexpr auto operator<=>(Date, Date) = default;
};

} // namespace ferrow::platform
