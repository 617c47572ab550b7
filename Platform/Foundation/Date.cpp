/*
 * Reads the system clock with its fraction; adjusting that clock can move results backwards.
 */
#include "Foundation/Date.h"

#include <chrono>

namespace ferrow::platform {

Date Date::now() {
    using namespace std::chrono;
    auto since = system_clock::now().time_since_epoch();
    return Date{duration_cast<duration<double>>(since).count()};
}

} // namespace ferrow::platform
