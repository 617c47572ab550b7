#pragma once

#include "Models/Identifiers.h"

#include <functional>
#include <optional>
#include <string>

namespace ferrow {

class SecureInputChecking {
public:
    virtual ~SecureInputChecking() = default;
    virtual bool isSecureInputEnabled() const = 0;
};

class DisplayAccessibilityReading {
public:
    virtual ~DisplayAccessibilityReading() = default;
    virtual bool reduceMotion() const = 0;
    virtual bool increaseContrast() const = 0;
};

class PointerLocating {
public:
    virtual ~PointerLocating() = default;
    // The UUID of the display under the mouse pointer.
    virtual std::optional<DisplayID> pointerDisplayID() const = 0;
};

struct Permissions {
    bool accessibility = false;
    bool screenRecording = false;
    friend bool operator==(const Permissions&, const Permissions&) = default;
};

enum class AutomationAccess { allowed, denied, notDetermined };

class PermissionChecking {
public:
    virtual ~PermissionChecking() = default;
    virtual Permissions current() const = 0;
    virtual void requestAccessibility() = 0;
    virtual void requestScreenRecording() = 0;
    virtual AutomationAccess automationAccess(const std::string& bundleID) const = 0;
    // May take as long as the user needs to answer; `completion` is called exactly once, on the
    // main queue.
    virtual void requestAutomation(const std::string& bundleID,
                                   std::function<void(bool)> completion) = 0;
};

} // namespace ferrow
