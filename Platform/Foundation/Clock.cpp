#include "Foundation/Clock.h"

#include <time.h>

namespace ferrow::platform {

Instant ContinuousClock::now() const {
    timespec spec{};
    // CLOCK_BOOTTIME counts time asleep too, as a continuous clock must.
    ::clock_gettime(CLOCK_BOOTTIME, &spec);
    return Instant{std::chrono::seconds(spec.tv_sec) + std::chrono::nanoseconds(spec.tv_nsec)};
}

} // namespace ferrow::platform
