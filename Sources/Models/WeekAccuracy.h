#pragma once

#include <cstdint>

namespace ferrow {

// The sums of the accuracy samples of the last seven days.
struct WeekAccuracy {
    std::int64_t shown = 0;
    std::int64_t hits = 0;
    std::int64_t switches = 0;
    friend bool operator==(const WeekAccuracy&, const WeekAccuracy&) = default;
};

} // namespace ferrow
