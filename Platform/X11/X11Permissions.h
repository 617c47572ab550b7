#pragma once

#include "Permissions/Permissions.h"
#include "Workspace/Workspace.h"

namespace ferrow::platform::x11 {

// X asks no permission to read windows or their pixels. Nothing on X answers Apple events, so
// automation stays undecided: a question that may not ask is told consent is needed, one that
// may ask is refused, since no one can be asked.
class X11Permissions final : public permissions::Permissions {
public:
    explicit X11Permissions(const workspace::Workspace& workspace) : workspace_(workspace) {}

    bool isProcessTrusted() const override { return true; }
    bool isProcessTrustedWithOptions(const cf::Dictionary&) override { return true; }
    bool preflightScreenCaptureAccess() const override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    void getShareableContent(bool, bool) override {}
    std::optional<permissions::AEAddressDesc>
    appleEventDescriptor(const std::string& bundleIdentifier) const override;
    permissions::OSStatus
    determinePermissionToAutomateTarget(const permissions::AEAddressDesc& target,
                                        permissions::AEEventClass, permissions::AEEventID,
                                        bool askUserIfNeeded) override;

private:
    const workspace::Workspace& workspace_;
};

} // namespace ferrow::platform::x11
