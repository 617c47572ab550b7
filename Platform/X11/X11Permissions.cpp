/*
 * Answers automation questions from the list of running applications alone. A bundle identifier
 * becomes a target, and the target is looked up by that same identifier; no outcome grants
 * permission.
 */
#include "X11/X11Permissions.h"

#include <algorithm>

namespace ferrow::platform::x11 {

namespace pm = permissions;

std::optional<pm::AEAddressDesc>
X11Permissions::appleEventDescriptor(const std::string& bundleIdentifier) const {
    if (bundleIdentifier.empty())
        return std::nullopt;
    return pm::AEAddressDesc{bundleIdentifier};
}

pm::OSStatus X11Permissions::determinePermissionToAutomateTarget(const pm::AEAddressDesc& target,
                                                                 pm::AEEventClass, pm::AEEventID,
                                                                 bool askUserIfNeeded) {
    // Whether the target runs is settled first, so a target that is not running gives procNotFound
    // whether or not asking is allowed.
    auto apps = workspace_.runningApplications();
    bool running = std::ranges::any_of(apps, [&](const workspace::RunningApplication& app) {
        return app.bundleIdentifier == target.bundleIdentifier;
    });
    if (!running)
        return pm::procNotFound;
    return askUserIfNeeded ? pm::errAEEventNotPermitted : pm::errAEEventWouldRequireUserConsent;
}

} // namespace ferrow::platform::x11
