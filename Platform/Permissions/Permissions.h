#pragma once

#include "CoreFoundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ferrow::platform::permissions {

using OSStatus = std::int32_t;
using AEEventClass = std::uint32_t;
using AEEventID = std::uint32_t;

// The key of the options dictionary that asks for the system's prompt; its value is a boolean.
inline constexpr const char* kAXTrustedCheckOptionPrompt = "AXTrustedCheckOptionPrompt";

// '****': any event class, any event id.
inline constexpr std::uint32_t typeWildCard = 0x2A2A2A2A;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus procNotFound = -600; // the application is not running
inline constexpr OSStatus errAEEventNotPermitted = -1743;
inline constexpr OSStatus errAEEventWouldRequireUserConsent = -1744;

// An Apple-event target: the application with this bundle identifier.
struct AEAddressDesc {
    std::string bundleIdentifier;
    friend bool operator==(const AEAddressDesc&, const AEAddressDesc&) = default;
};

// The user's privacy choices for this process: Accessibility, Screen Recording and the sending
// of Apple events to each application. Any thread; only the calls that may ask the user block,
// and only for as long as the user takes.
class Permissions {
public:
    virtual ~Permissions() = default;

    // AXIsProcessTrusted; never asks.
    virtual bool isProcessTrusted() const = 0;
    // AXIsProcessTrustedWithOptions: with {kAXTrustedCheckOptionPrompt: true} an untrusted
    // process makes the system show its prompt, and the call returns at once with the answer of
    // the moment.
    virtual bool isProcessTrustedWithOptions(const cf::Dictionary& options) = 0;

    // CGPreflightScreenCaptureAccess; never asks.
    virtual bool preflightScreenCaptureAccess() const = 0;
    // CGRequestScreenCaptureAccess: asks once; a grant takes effect at the next launch.
    virtual bool requestScreenCaptureAccess() = 0;
    // SCShareableContent.getExcludingDesktopWindows(_:onScreenWindowsOnly:), asked only so that
    // the process is listed under Screen Recording; the content itself is not modelled here.
    virtual void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly) = 0;

    // NSAppleEventDescriptor(bundleIdentifier:).aeDesc: nothing when no descriptor can be made.
    virtual std::optional<AEAddressDesc>
    appleEventDescriptor(const std::string& bundleIdentifier) const = 0;
    // AEDeterminePermissionToAutomateTarget: noErr when allowed, errAEEventNotPermitted when
    // refused, errAEEventWouldRequireUserConsent when not decided and the user is not to be
    // asked, procNotFound when the target is not running. With `askUserIfNeeded` an undecided
    // target makes the system ask and blocks until the user answers.
    virtual OSStatus determinePermissionToAutomateTarget(const AEAddressDesc& target,
                                                         AEEventClass eventClass, AEEventID eventID,
                                                         bool askUserIfNeeded) = 0;
};

} // namespace ferrow::platform::permissions
