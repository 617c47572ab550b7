#pragma once

#include "Accessibility/AXUIElement.h"
#include "CoreFoundation/Value.h"
#include "Foundation/RunLoopSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ferrow::platform::ax {

// The platform's accessibility status codes.
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204, // the application did not reply within the messaging time-out
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

// Attribute, value, action and notification names, exactly as the platform spells them.
namespace names {
inline constexpr const char* windows = "AXWindows";
inline constexpr const char* subrole = "AXSubrole";
inline constexpr const char* standardWindow = "AXStandardWindow";
inline constexpr const char* dialog = "AXDialog";
inline constexpr const char* title = "AXTitle";
inline constexpr const char* minimized = "AXMinimized";
inline constexpr const char* fullScreen = "AXFullScreen";
inline constexpr const char* position = "AXPosition";
inline constexpr const char* size = "AXSize";
inline constexpr const char* focusedWindow = "AXFocusedWindow";
inline constexpr const char* main = "AXMain";
inline constexpr const char* closeButton = "AXCloseButton";
inline constexpr const char* raise = "AXRaise";
inline constexpr const char* press = "AXPress";
inline constexpr const char* windowCreated = "AXWindowCreated";
inline constexpr const char* focusedWindowChanged = "AXFocusedWindowChanged";
inline constexpr const char* elementDestroyed = "AXUIElementDestroyed";
inline constexpr const char* titleChanged = "AXTitleChanged";
inline constexpr const char* windowMiniaturized = "AXWindowMiniaturized";
inline constexpr const char* windowDeminiaturized = "AXWindowDeminiaturized";
inline constexpr const char* windowMoved = "AXWindowMoved";
inline constexpr const char* windowResized = "AXWindowResized";
} // namespace names

class AXObserver;

// Called on the main thread, from the observer's run-loop source, for each notification that was
// registered: the element it concerns, its name, and the context value given at registration.
// A plain function, as on the platform: it cannot capture an object.
using AXObserverCallback = void (*)(const AXObserver& observer, const AXUIElement& element,
                                    const std::string& notification, std::uint64_t refcon);

// One process's observer: a reference that copies share, with the run-loop source through which
// its notifications are delivered. A default-made observer refers to nothing.
class AXObserver {
public:
    AXObserver() = default;
    AXObserver(ProcessID pid, std::shared_ptr<RunLoopSource> source)
        : state_(std::make_shared<State>(State{pid, std::move(source)})) {}

    bool isValid() const { return state_ != nullptr; }
    ProcessID pid() const { return state_ ? state_->pid : 0; }
    const std::shared_ptr<RunLoopSource>& runLoopSource() const;
    friend bool operator==(const AXObserver& a, const AXObserver& b) {
        return a.state_ == b.state_;
    }

private:
    struct State {
        ProcessID pid;
        std::shared_ptr<RunLoopSource> source;
    };
    std::shared_ptr<State> state_;
};

// The accessibility interface of the desktop. Every call may be made from any thread; each
// message to another process is bounded by the element's messaging time-out (or, when that is
// 0, the system-wide element's).
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // AXIsProcessTrusted.
    virtual bool isProcessTrusted() const = 0;

    virtual AXUIElement createApplication(ProcessID pid) const = 0;
    virtual AXUIElement createSystemWide() const = 0;
    virtual AXError setMessagingTimeout(const AXUIElement& element, float seconds) const = 0;
    virtual AXError copyAttributeValue(const AXUIElement& element, const std::string& attribute,
                                       cf::Value& value) const = 0;
    virtual AXError setAttributeValue(const AXUIElement& element, const std::string& attribute,
                                      const cf::Value& value) const = 0;
    virtual AXError performAction(const AXUIElement& element, const std::string& action) const = 0;

    virtual AXError observerCreate(ProcessID pid, AXObserverCallback callback,
                                   AXObserver& observer) = 0;
    virtual AXError observerAddNotification(const AXObserver& observer, const AXUIElement& element,
                                            const std::string& notification,
                                            std::uint64_t refcon) = 0;
    virtual AXError observerRemoveNotification(const AXObserver& observer,
                                               const AXUIElement& element,
                                               const std::string& notification) = 0;
    // AXObserverGetRunLoopSource: the source to add to the main run loop; notifications are
    // delivered only while it is added.
    std::shared_ptr<RunLoopSource> observerGetRunLoopSource(const AXObserver& observer) const {
        return observer.runLoopSource();
    }
};

inline const std::shared_ptr<RunLoopSource>& AXObserver::runLoopSource() const {
    static const std::shared_ptr<RunLoopSource> none;
    return state_ ? state_->source : none;
}

} // namespace ferrow::platform::ax
