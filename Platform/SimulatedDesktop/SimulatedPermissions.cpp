/*
 * Answers permission questions from stored flags and logs most calls under the platform function's
 * name. Accessibility trust is read from the desktop under the desktop's mutex, while the screen
 * recording and automation choices sit behind this object's own mutex. Where a method needs both
 * mutexes it takes them one after the other, not nested. The setters change what later calls
 * answer and leave no trace in the log.
 */
#include "SimulatedDesktop/SimulatedPermissions.h"

#include "SimulatedDesktop/SimulatedDesktop.h"

#include <algorithm>

namespace ferrow::platform::simulated {

namespace pm = permissions;

bool SimulatedPermissions::isProcessTrusted() const {
    std::lock_guard lock(desktop_.mutex_);
    return desktop_.trusted_;
}

// An option that is missing or is not a boolean counts as not asking. Asking changes only the log
// entry: the answer is the flag as read, so an untrusted process stays untrusted.
bool SimulatedPermissions::isProcessTrustedWithOptions(const cf::Dictionary& options) {
    auto prompt = cf::lookup(options, pm::kAXTrustedCheckOptionPrompt);
    const bool asks = prompt && cf::booleanValue(*prompt).value_or(false);
    bool trusted = false;
    {
        std::lock_guard lock(desktop_.mutex_);
        trusted = desktop_.trusted_;
    }
    // The prompt shows only for a process that is not trusted yet.
    desktop_.log_.record("AXIsProcessTrustedWithOptions", 0, asks && !trusted ? "prompt" : "");
    return trusted;
}

bool SimulatedPermissions::preflightScreenCaptureAccess() const {
    desktop_.log_.record("CGPreflightScreenCaptureAccess");
    std::lock_guard lock(mutex_);
    return screenRecording_;
}

// Gives the same answer as the preflight; a request does not turn a refusal into a grant, which
// takes setScreenRecording.
bool SimulatedPermissions::requestScreenCaptureAccess() {
    desktop_.log_.record("CGRequestScreenCaptureAccess");
    std::lock_guard lock(mutex_);
    return screenRecording_;
}

void SimulatedPermissions::getShareableContent(bool, bool) {
    desktop_.log_.record("SCShareableContent");
}

std::optional<pm::AEAddressDesc>
SimulatedPermissions::appleEventDescriptor(const std::string& bundleIdentifier) const {
    // Any identifier that is not empty gets a descriptor; whether the app runs is checked later,
    // in determinePermissionToAutomateTarget.
    if (bundleIdentifier.empty())
        return std::nullopt;
    return pm::AEAddressDesc{bundleIdentifier};
}

pm::OSStatus SimulatedPermissions::determinePermissionToAutomateTarget(
    const pm::AEAddressDesc& target, pm::AEEventClass, pm::AEEventID, bool askUserIfNeeded) {
    desktop_.log_.record("AEDeterminePermissionToAutomateTarget", 0, target.bundleIdentifier);
    bool running = false;
    {
        std::lock_guard lock(desktop_.mutex_);
        running = std::ranges::any_of(desktop_.scene_.apps, [&](const App& app) {
            return app.bundleIdentifier == target.bundleIdentifier;
        });
    }
    // Tested before the stored decisions, so even an app with a decided answer gets procNotFound
    // while it is not in the scene.
    if (!running)
        return pm::procNotFound;
    std::lock_guard lock(mutex_);
    if (auto decided = automation_.find(target.bundleIdentifier); decided != automation_.end())
        return decided->second;
    if (!askUserIfNeeded)
        return pm::errAEEventWouldRequireUserConsent;
    // Only an asked question stores a decision. After a refused prompt, later calls answer
    // errAEEventNotPermitted even once setAutomationPromptAnswer(true) is called, until
    // setAutomation changes or clears the entry.
    auto answer = promptAllows_ ? pm::noErr : pm::errAEEventNotPermitted;
    automation_[target.bundleIdentifier] = answer;
    return answer;
}

void SimulatedPermissions::setScreenRecording(bool granted) {
    std::lock_guard lock(mutex_);
    screenRecording_ = granted;
}

void SimulatedPermissions::setAutomation(const std::string& bundleIdentifier,
                                         std::optional<pm::OSStatus> answer) {
    std::lock_guard lock(mutex_);
    if (answer)
        automation_[bundleIdentifier] = *answer;
    else
        automation_.erase(bundleIdentifier);
}

void SimulatedPermissions::setAutomationPromptAnswer(bool allows) {
    std::lock_guard lock(mutex_);
    promptAllows_ = allows;
}

} // namespace ferrow::platform::simulated
