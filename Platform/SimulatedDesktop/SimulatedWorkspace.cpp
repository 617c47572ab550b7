#include "SimulatedDesktop/SimulatedWorkspace.h"

#include "SimulatedDesktop/SimulatedDesktop.h"

namespace ferrow::platform::simulated {

std::vector<workspace::RunningApplication> SimulatedWorkspace::runningApplications() const {
    std::lock_guard lock(desktop_.mutex_);
    std::vector<workspace::RunningApplication> result;
    for (const auto& app : desktop_.scene_.apps)
        result.push_back(desktop_.runningApplication(app));
    return result;
}

std::optional<workspace::RunningApplication> SimulatedWorkspace::frontmostApplication() const {
    std::lock_guard lock(desktop_.mutex_);
    auto& front = desktop_.scene_.frontmost;
    auto app = front ? desktop_.findApp(*front) : nullptr;
    return app ? std::optional(desktop_.runningApplication(*app)) : std::nullopt;
}

workspace::NotificationCenter& SimulatedWorkspace::notificationCenter() {
    return center_;
}

} // namespace ferrow::platform::simulated
