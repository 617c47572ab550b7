#pragma once

#include "Permissions/Permissions.h"
#include "Protocols/SystemStateReading.h"

#include <functional>

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow {

// The process's Accessibility and Screen Recording permissions and its Apple-event permission
// per application, asked of the platform on every call.
class SystemPermissions final : public PermissionChecking {
public:
    using Job = std::function<void()>;
    // Runs a job off the main thread.
    using Background = std::function<void(Job)>;

    // The platform's permissions and the main queue must outlive every request under way.
    SystemPermissions(platform::permissions::Permissions& permissions,
                      platform::MainQueue& mainQueue);
    SystemPermissions(platform::permissions::Permissions& permissions,
                      platform::MainQueue& mainQueue, Background background);

    // The global user-initiated queue.
    static Background defaultBackground();

    Permissions current() const override;
    void requestAccessibility() override;
    // Returns at once; asks for the shareable content in the background, only so that the
    // system lists this process under Screen Recording.
    void requestScreenRecording() override;
    // Never asks the user.
    AutomationAccess automationAccess(const std::string& bundleID) const override;
    // Asks in the background, where the call may wait for the user's answer.
    void requestAutomation(const std::string& bundleID,
                           std::function<void(bool)> completion) override;

private:
    platform::permissions::Permissions& permissions_;
    platform::MainQueue& mainQueue_;
    const Background background_;
};

} // namespace ferrow
