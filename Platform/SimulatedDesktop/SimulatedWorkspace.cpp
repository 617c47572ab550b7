/*
 * Serves the workspace interface from the simulated desktop: queries copy application data out of
 * the scene under its mutex, and requests change the scene. The four requests share one path,
 * which logs the call, checks the pid, applies the change under the lock and flushes once the lock
 * is released.
 */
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
    // Nothing is answered either when no app is frontmost or when the frontmost pid matches no
    // app.
    auto app = front ? desktop_.findApp(*front) : nullptr;
    return app ? std::optional(desktop_.runningApplication(*app)) : std::nullopt;
}

workspace::NotificationCenter& SimulatedWorkspace::notificationCenter() {
    return center_;
}

// An unknown pid is still logged, but returns false with no change and no flush. `change` runs
// with the mutex held, hence the callers' use of the desktop's Locked methods. The inner block
// ends the lock before flush() is called.
template <typename Change>
bool SimulatedWorkspace::request(const char* name, workspace::ProcessID pid, Change&& change) {
    desktop_.log_.record(name, pid);
    {
        std::lock_guard lock(desktop_.mutex_);
        if (!desktop_.findApp(pid))
            return false;
        change();
    }
    desktop_.flush();
    return true;
}

bool SimulatedWorkspace::hide(workspace::ProcessID pid) {
    return request("NSRunningApplication.hide", pid, [&] { desktop_.hideLocked(pid); });
}

bool SimulatedWorkspace::unhide(workspace::ProcessID pid) {
    return request("NSRunningApplication.unhide", pid, [&] { desktop_.unhideLocked(pid); });
}

bool SimulatedWorkspace::terminate(workspace::ProcessID pid) {
    return request("NSRunningApplication.terminate", pid, [&] { desktop_.quitLocked(pid, true); });
}

bool SimulatedWorkspace::activate(workspace::ProcessID pid, ActivationOptions options) {
    return request("NSRunningApplication.activate", pid, [&] {
        if (options & activateAllWindows) {
            desktop_.activateLocked(pid);
            return;
        }
        desktop_.unhideLocked(pid);
        auto app = desktop_.findApp(pid);
        // An app already in front sends no second activation notice; with no frontmost app the
        // comparison also differs, so the notice is sent.
        if (desktop_.scene_.frontmost != pid) {
            desktop_.scene_.frontmost = pid;
            desktop_.notifyWorkspace(workspace::didActivateApplication, *app);
        }
        // Refocusing comes first because the raise below reads the focused window it leaves
        // behind.
        desktop_.refocus(*app);
        if (app->focusedWindow)
            desktop_.raiseLocked(*app->focusedWindow);
    });
}

} // namespace ferrow::platform::simulated
