/*
 * Answers permission questions by asking the platform each time, and starts the requests that can
 * prompt the user. Queries run on the calling thread, while the shareable-content call and the
 * automation request go through the background runner, which a caller may supply in place of the
 * global queue. Only the automation request reports back, by posting its result to the main queue.
 * Background jobs hold references to the services and not to this object, so they may outlive it.
 */
#include "Helpers/System/SystemPermissions.h"

#include "Foundation/DispatchQueue.h"
#include "Foundation/MainQueue.h"

#include <utility>

namespace ferrow {

namespace perm = platform::permissions;

SystemPermissions::SystemPermissions(perm::Permissions& permissions, platform::MainQueue& mainQueue)
    : SystemPermissions(permissions, mainQueue, defaultBackground()) {}

SystemPermissions::SystemPermissions(perm::Permissions& permissions, platform::MainQueue& mainQueue,
                                     Background background)
    : permissions_(permissions), mainQueue_(mainQueue), background_(std::move(background)) {}

SystemPermissions::Background SystemPermissions::defaultBackground() {
    return [](Job job) {
        platform::DispatchQueue::global(platform::QualityOfService::userInitiated)
            .async(std::move(job));
    };
}

Permissions SystemPermissions::current() const {
    return {permissions_.isProcessTrusted(), permissions_.preflightScreenCaptureAccess()};
}

void SystemPermissions::requestAccessibility() {
    permissions_.isProcessTrustedWithOptions(
        platform::cf::Dictionary{{perm::kAXTrustedCheckOptionPrompt, platform::cf::Value(true)}});
}

void SystemPermissions::requestScreenRecording() {
    if (permissions_.preflightScreenCaptureAccess())
        return;
    permissions_.requestScreenCaptureAccess();
    background_([&permissions = permissions_] {
        permissions.getShareableContent(/*excludingDesktopWindows=*/true,
                                        /*onScreenWindowsOnly=*/true);
    });
}

AutomationAccess SystemPermissions::automationAccess(const std::string& bundleID) const {
    const auto target = permissions_.appleEventDescriptor(bundleID);
    // Without a descriptor there is no target to ask about, so the answer is unknown rather than
    // denied.
    if (!target)
        return AutomationAccess::notDetermined;
    // The wildcards stand for any event class and any event id. The last argument, false, keeps
    // the call from prompting the user.
    switch (permissions_.determinePermissionToAutomateTarget(*target, perm::typeWildCard,
                                                             perm::typeWildCard, false)) {
    case perm::noErr:
        return AutomationAccess::allowed;
    case perm::errAEEventNotPermitted:
        return AutomationAccess::denied;
    default:
        return AutomationAccess::notDetermined;
    }
}

void SystemPermissions::requestAutomation(const std::string& bundleID,
                                          std::function<void(bool)> completion) {
    // Mutable so that the completion can be moved on to the main queue; captures of a plain lambda
    // are const and would be copied instead.
    background_([&permissions = permissions_, &mainQueue = mainQueue_, bundleID,
                 completion = std::move(completion)]() mutable {
        bool allowed = false;
        // With no descriptor nobody is asked and the completion gets false.
        if (auto target = permissions.appleEventDescriptor(bundleID))
            allowed = permissions.determinePermissionToAutomateTarget(
                          *target, perm::typeWildCard, perm::typeWildCard, true) == perm::noErr;
        mainQueue.post([completion = std::move(completion), allowed] {
            if (completion)
                completion(allowed);
        });
    });
}

} // namespace ferrow
