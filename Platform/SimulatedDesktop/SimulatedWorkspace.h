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
    // Logged as "NSRunningApplication.<request>"; they change the desktop as its steps do.
    bool hide(workspace::ProcessID pid) override;
    bool unhide(workspace::ProcessID pid) override;
    bool terminate(workspace::ProcessID pid) override;
    // With all windows, as SimulatedDesktop::activate; without, only the app's focused window
    // comes forward.
    bool activate(workspace::ProcessID pid, ActivationOptions options) override;

private:
    template <typename Change>
    bool request(const char* name, workspace::ProcessID pid, Change&& change);

    SimulatedDesktop& desktop_;
    SimulatedNotificationCenter& center_;
};

} // namespace ferrow::platform::simulated
