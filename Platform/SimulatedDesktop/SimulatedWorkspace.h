#pragma once

#include "Workspace/Workspace.h"

namespace ferrow::platform::simulated {

class SimulatedDesktop;
class SimulatedNotificationCenter;

class SimulatedWorkspace final : public workspace::Workspace {
public:
    SimulatedWorkspace(SimulatedDesktop& desktop, SimulatedNotificationCenter& center)
        : desktop_(desktop), center_(center) {}

    std::vector<workspace::RunningApplication> runningApplications() const override;
    std::optional<workspace::RunningApplication> frontmostApplication() const override;
    workspace::NotificationCenter& notificationCenter() override;

private:
    SimulatedDesktop& desktop_;
    SimulatedNotificationCenter& center_;
};

} // namespace ferrow::platform::simulated
