/*
 * Answers accessibility calls out of the simulated desktop's scene. Attribute and action calls are
 * logged, then run through one shared path: under the desktop's mutex the app's faults decide
 * whether it answers, the scene is read or changed, and after unlocking a time-out or a quit takes
 * effect. Adding and removing notifications follow the same pattern with checks of the observer in
 * front. An element is just a pid and an identifier, looked up afresh on each use; pid 0 stands
 * for the system-wide element, and a close button is its window's identifier with one more bit
 * set.
 */
#include "SimulatedDesktop/SimulatedAccessibility.h"

#include "SimulatedDesktop/SimulatedDesktop.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ferrow::platform::simulated {

namespace {

using ax::AXError;

constexpr const char* role = "AXRole";
constexpr const char* hidden = "AXHidden";
constexpr const char* frontmost = "AXFrontmost";
constexpr const char* focusedApplication = "AXFocusedApplication";

// Registering for a notification that is not in this list ends with notificationUnsupported.
constexpr std::array<std::string_view, 8> knownNotifications{
    ax::names::windowCreated, ax::names::focusedWindowChanged, ax::names::elementDestroyed,
    ax::names::titleChanged,  ax::names::windowMiniaturized,   ax::names::windowDeminiaturized,
    ax::names::windowMoved,   ax::names::windowResized};

// The only place where an attribute's value is handed out, so on an error the caller's value stays
// as it was.
AXError answer(cf::Value& value, cf::Value answer) {
    value = std::move(answer);
    return AXError::success;
}

// Call with the desktop's mutex held.
std::shared_ptr<SimulatedObserver>
findObserver(const std::map<ProcessID, std::vector<std::shared_ptr<SimulatedObserver>>>& observers,
             const ax::AXObserver& observer) {
    // A handle is sought only among the observers of its own pid; null means that the desktop does
    // not hold it.
    auto found = observers.find(observer.pid());
    if (found == observers.end())
        return nullptr;
    auto match = std::ranges::find_if(
        found->second, [&](const auto& candidate) { return candidate->handle() == observer; });
    return match == found->second.end() ? nullptr : *match;
}

} // namespace

bool SimulatedAccessibility::isProcessTrusted() const {
    std::lock_guard lock(desktop_.mutex_);
    return desktop_.trusted_;
}

// Makes a handle without looking at the running apps; a pid that has no app is noticed in admit,
// when the element is used.
ax::AXUIElement SimulatedAccessibility::createApplication(ax::ProcessID pid) const {
    return ax::AXUIElement(pid, applicationIdentifier);
}

ax::AXUIElement SimulatedAccessibility::createSystemWide() const {
    return ax::AXUIElement(0, applicationIdentifier);
}

AXError SimulatedAccessibility::setMessagingTimeout(const ax::AXUIElement& element,
                                                    float seconds) const {
    desktop_.log_.record("AXUIElementSetMessagingTimeout", element.pid());
    // Negating the comparison refuses NaN along with negative numbers, since NaN >= 0 is false.
    if (!element.isValid() || !(seconds >= 0))
        return AXError::illegalArgument;
    // The system-wide time-out is shared by the elements that have none of their own, so it lives
    // in the desktop under the mutex. Nothing is sent to an app here: neither trust nor the app's
    // faults play a part, and no message is counted towards its quitting.
    if (element.pid() == 0) {
        std::lock_guard lock(desktop_.mutex_);
        desktop_.systemWideTimeout_ = seconds;
    } else {
        element.storeMessagingTimeout(seconds);
    }
    return AXError::success;
}

// Call with the desktop's mutex held. A refusal takes the place of the answer, while the time-out
// and the quit are only noted for conclude to carry out. The order of the checks settles which
// error wins: without trust even an invalid element gives apiDisabled, and an app that is both
// disabled and unresponsive refuses at once instead of costing a time-out.
SimulatedAccessibility::Admission
SimulatedAccessibility::admit(const ax::AXUIElement& element) const {
    if (!desktop_.trusted_)
        return {AXError::apiDisabled};
    if (!element.isValid())
        return {AXError::illegalArgument};
    if (element.pid() == 0)
        return {};
    auto app = desktop_.findApp(element.pid());
    if (!app)
        return {AXError::invalidUIElement};
    auto& faults = app->faults;
    if (faults.apiDisabled)
        return {AXError::apiDisabled};
    if (faults.unresponsive) {
        // The element's own time-out comes first, then the system-wide one, then the default; 0 or
        // less counts as unset. An element at 0 with a system-wide time-out of 2 costs 2 seconds.
        float timeout = element.messagingTimeout();
        if (timeout <= 0)
            timeout = desktop_.systemWideTimeout_;
        if (timeout <= 0)
            timeout = SimulatedDesktop::defaultMessagingTimeout;
        return {AXError::cannotComplete, timeout};
    }
    // From 2, the first message is answered and leaves 1; the second is answered too, reaches 0
    // and orders the quit. The count is cleared then, so the quit is ordered once. Messages to a
    // disabled or unresponsive app returned earlier and do not use it up.
    if (auto& remaining = faults.quitsAfterMessages) {
        // Zero left: the app is already on its way out and does not answer this one.
        if (*remaining <= 0) {
            remaining.reset();
            return {AXError::invalidUIElement, 0, true};
        }
        if (--*remaining == 0) {
            remaining.reset();
            return {std::nullopt, 0, true};
        }
    }
    return {};
}

// Runs once the caller has released the mutex. The time-out passes on the desktop's clock, and the
// result was settled beforehand, so the last message before a quit still returns its answer.
AXError SimulatedAccessibility::conclude(const Admission& admission, ax::ProcessID pid,
                                         AXError result) const {
    if (admission.timeout > 0)
        desktop_.clock_.advance(seconds(admission.timeout));
    if (admission.quitsAfter)
        desktop_.quitIfRunning(pid);
    return result;
}

// The answer runs under the same lock as the admission, so the app that admit found is still there
// when read, write or act looks it up. A refused message never runs its answer and leaves the
// scene alone.
template <typename Answer>
AXError SimulatedAccessibility::message(const ax::AXUIElement& element, bool flushes,
                                        Answer answer) const {
    Admission admission;
    AXError result;
    {
        std::lock_guard lock(desktop_.mutex_);
        admission = admit(element);
        result = admission.refusal ? *admission.refusal : answer();
    }
    // Outside the lock and ahead of conclude, so the flush for a write or an action comes before
    // the app can quit. It happens after a refusal too; reads ask for none.
    if (flushes)
        desktop_.flush();
    return conclude(admission, element.pid(), result);
}

AXError SimulatedAccessibility::copyAttributeValue(const ax::AXUIElement& element,
                                                   const std::string& attribute,
                                                   cf::Value& value) const {
    desktop_.log_.record("AXUIElementCopyAttributeValue", element.pid(), attribute);
    return message(element, false, [&] { return read(element, attribute, value); });
}

AXError SimulatedAccessibility::setAttributeValue(const ax::AXUIElement& element,
                                                  const std::string& attribute,
                                                  const cf::Value& value) const {
    desktop_.log_.record("AXUIElementSetAttributeValue", element.pid(), attribute);
    return message(element, true, [&] { return write(element, attribute, value); });
}

AXError SimulatedAccessibility::performAction(const ax::AXUIElement& element,
                                              const std::string& action) const {
    desktop_.log_.record("AXUIElementPerformAction", element.pid(), action);
    return message(element, true, [&] { return act(element, action); });
}

AXError SimulatedAccessibility::read(const ax::AXUIElement& element, const std::string& attribute,
                                     cf::Value& value) const {
    const auto pid = element.pid();
    const auto identifier = element.identifier();
    // The system-wide element has one readable attribute, the front app. When no app is in front
    // that is noValue, not an unsupported attribute.
    if (pid == 0) {
        if (attribute != focusedApplication)
            return AXError::attributeUnsupported;
        if (!desktop_.scene_.frontmost)
            return AXError::noValue;
        return answer(value, ax::AXUIElement(*desktop_.scene_.frontmost, applicationIdentifier));
    }
    // Not null here: admit found the app under the lock that is still held.
    const App& app = *desktop_.findApp(pid);
    if (identifier == applicationIdentifier) {
        if (attribute == role)
            return answer(value, "AXApplication");
        if (attribute == ax::names::title)
            return app.name ? answer(value, *app.name) : AXError::noValue;
        if (attribute == hidden)
            return answer(value, app.isHidden);
        // An empty frontmost equals no pid, so without a front app this is false for every app.
        if (attribute == frontmost)
            return answer(value, desktop_.scene_.frontmost == pid);
        if (attribute == ax::names::focusedWindow) {
            auto window = app.focusedWindow ? desktop_.findWindow(*app.focusedWindow) : nullptr;
            if (!window)
                return AXError::noValue;
            return answer(value, ax::AXUIElement(pid, window->elementNumber));
        }
        if (attribute == ax::names::windows) {
            cf::Array windows;
            // Minimized windows are listed whatever their Space, the others only while on a
            // current Space. The order is the scene's, front to back.
            for (const auto& window : desktop_.scene_.windows)
                if (window.pid == pid && (window.isMinimized || desktop_.isOnCurrentSpace(window)))
                    windows.emplace_back(ax::AXUIElement(pid, window.elementNumber));
            return answer(value, std::move(windows));
        }
        return AXError::attributeUnsupported;
    }
    // Clearing the bit leads from a close button to its window, so the button's element becomes
    // invalid together with the window.
    auto window = desktop_.windowWithElement(pid, identifier & ~closeButtonBit);
    if (!window)
        return AXError::invalidUIElement;
    if (identifier & closeButtonBit) {
        if (attribute == role)
            return answer(value, "AXButton");
        if (attribute == ax::names::subrole)
            return answer(value, ax::names::closeButton);
        return AXError::attributeUnsupported;
    }
    if (attribute == role)
        return answer(value, "AXWindow");
    if (attribute == ax::names::subrole)
        return answer(value, window->subrole);
    if (attribute == ax::names::title)
        return answer(value, window->title);
    if (attribute == ax::names::position)
        return answer(value, window->frame.origin);
    if (attribute == ax::names::size)
        return answer(value, window->frame.size);
    if (attribute == ax::names::minimized)
        return answer(value, window->isMinimized);
    if (attribute == ax::names::fullScreen)
        return answer(value, window->isFullScreen);
    // Main follows the app's own focused window, whether or not the app is in front.
    if (attribute == ax::names::main)
        return answer(value, app.focusedWindow == window->number);
    // The button has no record of its own. For a window with identifier 7 it is 7 with the bit
    // added, and the masking above turns that back into 7.
    if (attribute == ax::names::closeButton)
        return answer(value, ax::AXUIElement(pid, identifier | closeButtonBit));
    return AXError::attributeUnsupported;
}

AXError SimulatedAccessibility::write(const ax::AXUIElement& element, const std::string& attribute,
                                      const cf::Value& value) const {
    const auto pid = element.pid();
    const auto identifier = element.identifier();
    // Comes before the look-up, so a write to the button of a window that is gone gives
    // attributeUnsupported, not invalidUIElement.
    if (pid == 0 || (identifier & closeButtonBit))
        return AXError::attributeUnsupported;
    if (identifier == applicationIdentifier) {
        // Tested only once the attribute is recognised: an unknown attribute is unsupported
        // whatever the type of the value, while a known one with a value that is no bool is an
        // illegal argument.
        auto flag = value.as<bool>();
        if (attribute == frontmost) {
            if (!flag)
                return AXError::illegalArgument;
            // Writing false succeeds and changes nothing; the main attribute of a window is
            // treated alike.
            if (*flag)
                desktop_.activateLocked(pid);
            return AXError::success;
        }
        if (attribute == hidden) {
            if (!flag)
                return AXError::illegalArgument;
            *flag ? desktop_.hideLocked(pid) : desktop_.unhideLocked(pid);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    auto window = desktop_.windowWithElement(pid, identifier);
    if (!window)
        return AXError::invalidUIElement;
    const auto number = window->number;
    const auto frame = window->frame;
    if (attribute == ax::names::position) {
        auto point = value.as<cf::Point>();
        if (!point)
            return AXError::illegalArgument;
        // The half of the frame that was not written is taken from the present one: a window at
        // 100, 100 sized 800 by 600 and moved to 0, 25 keeps 800 by 600. Writing the size keeps
        // the origin in the same way.
        desktop_.moveLocked(number, {*point, frame.size}, 1, 0);
        return AXError::success;
    }
    if (attribute == ax::names::size) {
        auto size = value.as<cf::Size>();
        if (!size)
            return AXError::illegalArgument;
        desktop_.moveLocked(number, {frame.origin, *size}, 0, 1);
        return AXError::success;
    }
    if (attribute == ax::names::minimized) {
        auto flag = value.as<bool>();
        if (!flag)
            return AXError::illegalArgument;
        *flag ? desktop_.minimizeLocked(number) : desktop_.restoreLocked(number);
        return AXError::success;
    }
    if (attribute == ax::names::main) {
        auto flag = value.as<bool>();
        if (!flag)
            return AXError::illegalArgument;
        if (*flag)
            desktop_.raiseLocked(number);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimulatedAccessibility::act(const ax::AXUIElement& element,
                                    const std::string& action) const {
    const auto pid = element.pid();
    const auto identifier = element.identifier();
    if (pid == 0 || identifier == applicationIdentifier)
        return AXError::actionUnsupported;
    // The window is looked up before the action is judged, so a window that is gone gives
    // invalidUIElement even for an unknown action.
    auto window = desktop_.windowWithElement(pid, identifier & ~closeButtonBit);
    if (!window)
        return AXError::invalidUIElement;
    // Press works on the close button alone and raise on the window alone; the other way round
    // both are unsupported.
    if ((identifier & closeButtonBit) && action == ax::names::press) {
        desktop_.closeLocked(window->number);
        return AXError::success;
    }
    if (!(identifier & closeButtonBit) && action == ax::names::raise) {
        desktop_.raiseLocked(window->number);
        return AXError::success;
    }
    return AXError::actionUnsupported;
}

// Does not pass through admit. A pid without an app gives failure here, an unresponsive app can
// still get an observer, and creating one does not count as a message towards the app's quitting.
AXError SimulatedAccessibility::observerCreate(ax::ProcessID pid, ax::AXObserverCallback callback,
                                               ax::AXObserver& observer) {
    desktop_.log_.record("AXObserverCreate", pid);
    std::lock_guard lock(desktop_.mutex_);
    if (!desktop_.trusted_)
        return AXError::apiDisabled;
    if (!callback)
        return AXError::illegalArgument;
    auto app = desktop_.findApp(pid);
    if (!app)
        return AXError::failure;
    if (app->faults.observerCreation)
        return *app->faults.observerCreation;
    auto created = SimulatedObserver::make(pid, callback);
    // The caller gets only the handle; the desktop owns the observer and finds it again by pid and
    // handle. The handle must be taken before the move below empties the pointer.
    observer = created->handle();
    desktop_.observers_[pid].push_back(std::move(created));
    return AXError::success;
}

AXError SimulatedAccessibility::observerAddNotification(const ax::AXObserver& observer,
                                                        const ax::AXUIElement& element,
                                                        const std::string& notification,
                                                        std::uint64_t refcon) {
    desktop_.log_.record("AXObserverAddNotification", element.pid(), notification);
    Admission admission;
    AXError result = AXError::success;
    {
        std::lock_guard lock(desktop_.mutex_);
        // Both observer checks return before admit, so an unknown observer or an element of
        // another app costs no time-out and uses up none of the app's remaining messages.
        auto simulated = findObserver(desktop_.observers_, observer);
        if (!simulated)
            return AXError::invalidUIElementObserver;
        if (element.pid() != observer.pid())
            return AXError::illegalArgument;
        admission = admit(element);
        // Used without clearing the close button's bit: notifications are registered on the
        // application or on a window's own identifier.
        const auto identifier = element.identifier();
        if (admission.refusal)
            result = *admission.refusal;
        else if (identifier != applicationIdentifier &&
                 !desktop_.windowWithElement(element.pid(), identifier))
            result = AXError::invalidUIElement;
        else if (std::ranges::find(knownNotifications, notification) == knownNotifications.end())
            result = AXError::notificationUnsupported;
        else
            result = simulated->add(identifier, notification, refcon);
    }
    return conclude(admission, element.pid(), result);
}

AXError SimulatedAccessibility::observerRemoveNotification(const ax::AXObserver& observer,
                                                           const ax::AXUIElement& element,
                                                           const std::string& notification) {
    desktop_.log_.record("AXObserverRemoveNotification", element.pid(), notification);
    Admission admission;
    AXError result;
    {
        std::lock_guard lock(desktop_.mutex_);
        auto simulated = findObserver(desktop_.observers_, observer);
        if (!simulated)
            return AXError::invalidUIElementObserver;
        if (element.pid() != observer.pid())
            return AXError::illegalArgument;
        admission = admit(element);
        // Unlike adding, this checks neither that the window still exists nor that the
        // notification is a known one; the observer alone decides from its registrations.
        result = admission.refusal ? *admission.refusal
                                   : simulated->remove(element.identifier(), notification);
    }
    return conclude(admission, element.pid(), result);
}

} // namespace ferrow::platform::simulated
