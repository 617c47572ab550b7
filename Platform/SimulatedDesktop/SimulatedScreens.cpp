/*
 * Copies the id and frame of each display in the scene, in the scene's order and under the
 * desktop's lock.
 */
#include "SimulatedDesktop/SimulatedScreens.h"

#include "SimulatedDesktop/SimulatedDesktop.h"

namespace ferrow::platform::simulated {

std::vector<screens::Screen> SimulatedScreens::screens() const {
    std::lock_guard lock(desktop_.mutex_);
    std::vector<screens::Screen> result;
    for (const auto& display : desktop_.scene_.displays)
        result.push_back({{{screens::NSScreenNumber, display.id}}, display.frame});
    return result;
}

} // namespace ferrow::platform::simulated
