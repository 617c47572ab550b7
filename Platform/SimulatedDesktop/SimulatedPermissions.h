#pragma once

#include "Permissions/Permissions.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// The privacy choices of the simulated desktop; calls are logged under the platform functions'
// names. Accessibility trust is the desktop's one flag (setTrusted). Screen Recording starts
// granted; automation starts undecided for every app, and a prompt is answered as set (allow,
// unless told otherwise), the answer being kept.
class SimulatedPermissions final : public permissions::Permissions {
public:
    explicit SimulatedPermissions(SimulatedDesktop& desktop) : desktop_(desktop) {}

    bool isProcessTrusted() const override;
    bool isProcessTrustedWithOptions(const cf::Dictionary& options) override;
    bool preflightScreenCaptureAccess() const override;
    bool requestScreenCaptureAccess() override;
    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly) override;
    std::optional<permissions::AEAddressDesc>
    appleEventDescriptor(const std::string& bundleIdentifier) const override;
    permissions::OSStatus determinePermissionToAutomateTarget(
        const permissions::AEAddressDesc& target, permissions::AEEventClass eventClass,
        permissions::AEEventID eventID, bool askUserIfNeeded) override;

    void setScreenRecording(bool granted);
    // The decided answer for the app (noErr or errAEEventNotPermitted, or any other status to
    // answer as it is); nothing: undecided again.
    void setAutomation(const std::string& bundleIdentifier,
                       std::optional<permissions::OSStatus> answer);
    void setAutomationPromptAnswer(bool allows);

private:
    SimulatedDesktop& desktop_;
    mutable std::mutex mutex_;
    bool screenRecording_ = true;
    std::map<std::string, permissions::OSStatus> automation_;
    bool promptAllows_ = true;
};

} // namespace ferrow::platform::simulated
