/*
 * Reports the position last given to moveTo or, before any move, a centre worked out from the
 * scene's first display on each call.
 */
#include "SimulatedDesktop/SimulatedPointer.h"

#include "SimulatedDesktop/SimulatedDesktop.h"

namespace ferrow::platform::simulated {

cf::Point SimulatedPointer::mouseLocation() const {
    {
        std::lock_guard lock(mutex_);
        if (location_)
            return *location_;
    }
    std::lock_guard lock(desktop_.mutex_);
    // The scene must have a display here. A frame at (0, 0) of 1440 by 900 gives (720, 450).
    const auto& frame = desktop_.scene_.displays.front().frame;
    return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

void SimulatedPointer::moveTo(cf::Point location) {
    std::lock_guard lock(mutex_);
    location_ = location;
}

} // namespace ferrow::platform::simulated
