/*
 * Answers accessibility requests about programs' windows from what X11Clients knows, and turns its
 * window events into observer notifications. An element is a process id plus an identifier: pid 0
 * is the whole system, identifier 0 an application, other 32-bit values a window, and higher ones
 * go to actions_, as do application and window attributes not answered here. Events go the
 * opposite way: a listener method finds the process's observers, which queue what they are
 * registered for and signal their run-loop source; the callback runs later from there, with no
 * lock held.
 */
#include "X11/X11Accessibility.h"

#include "Foundation/RunLoopSource.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string_view>

namespace ferrow::platform::x11 {

using ax::AXError;

namespace {

constexpr const char* role = "AXRole";
constexpr const char* focusedApplication = "AXFocusedApplication";
constexpr std::uint64_t applicationElement = 0;

// Other names are refused on registering, since no listener method below would deliver them.
constexpr std::array<std::string_view, 8> knownNotifications{
    ax::names::windowCreated, ax::names::focusedWindowChanged, ax::names::elementDestroyed,
    ax::names::titleChanged,  ax::names::windowMiniaturized,   ax::names::windowDeminiaturized,
    ax::names::windowMoved,   ax::names::windowResized};

// Fills value and reports success in one expression; the branches that return an error here leave
// value as the caller passed it.
AXError answer(cf::Value& value, cf::Value answer) {
    value = std::move(answer);
    return AXError::success;
}

// Window ids are 32 bits; elements with higher bits are the actions' own (buttons ...).
bool isWindowIdentifier(std::uint64_t identifier) {
    // Checked before an identifier is narrowed to xcb_window_t, which would turn 0x100000005 into
    // window 5.
    return identifier != applicationElement && identifier <= 0xFFFFFFFFu;
}

} // namespace

// One process's observer: its registrations and the notifications waiting for its run-loop
// source, which calls the callback for each one still registered when its turn comes.
class X11Accessibility::Observer {
public:
    // Built in two steps, because the source's callback has to refer to the observer. It does so
    // weakly: the observer owns the handle and the handle the source, so a strong reference back
    // would keep all three alive for good.
    static std::shared_ptr<Observer> make(ax::ProcessID pid, ax::AXObserverCallback callback) {
        std::shared_ptr<Observer> observer(new Observer(callback));
        std::weak_ptr<Observer> weak = observer;
        observer->handle_ = ax::AXObserver(pid, std::make_shared<RunLoopSource>([weak] {
                                               // Held strongly while it performs, so that a
                                               // callback dropping the last other reference does
                                               // not destroy the observer under it.
                                               if (auto alive = weak.lock())
                                                   alive->perform();
                                           }));
        return observer;
    }

    const ax::AXObserver& handle() const { return handle_; }

    // A second registration for the same element and notification is refused and the first refcon
    // stays in force, as emplace does not overwrite.
    AXError add(std::uint64_t element, const std::string& notification, std::uint64_t refcon) {
        std::lock_guard lock(mutex_);
        if (!refcons_.emplace(std::pair{element, notification}, refcon).second)
            return AXError::notificationAlreadyRegistered;
        return AXError::success;
    }

    AXError remove(std::uint64_t element, const std::string& notification) {
        std::lock_guard lock(mutex_);
        return refcons_.erase({element, notification}) ? AXError::success
                                                       : AXError::notificationNotRegistered;
    }

    // Queues only what is registered now, so the run loop is not woken for nothing; perform looks
    // the registration up again, as it may be gone by then.
    void deliver(std::uint64_t registeredOn, ax::AXUIElement element, std::string notification) {
        {
            std::lock_guard lock(mutex_);
            if (!refcons_.contains({registeredOn, notification}))
                return;
            waiting_.push_back({registeredOn, std::move(element), std::move(notification)});
        }
        handle_.runLoopSource()->signal();
    }

private:
    struct Delivery {
        std::uint64_t registeredOn;
        ax::AXUIElement element;
        std::string notification;
    };

    explicit Observer(ax::AXObserverCallback callback) : callback_(callback) {}

    void perform() {
        for (;;) {
            Delivery delivery;
            std::uint64_t refcon = 0;
            {
                std::lock_guard lock(mutex_);
                if (waiting_.empty())
                    return;
                delivery = std::move(waiting_.front());
                waiting_.pop_front();
                auto found = refcons_.find({delivery.registeredOn, delivery.notification});
                if (found == refcons_.end())
                    continue;
                // Copied out now, because the erasure below can invalidate `found` and the
                // callback runs without the lock.
                refcon = found->second;
                // A destroyed window's registrations go with it: its id may come back.
                if (delivery.notification == ax::names::elementDestroyed)
                    std::erase_if(refcons_, [&](const auto& entry) {
                        // The key's first half is the element, so the window's registrations for
                        // all notifications go; any of its notifications still queued are then
                        // dropped.
                        return entry.first.first == delivery.registeredOn;
                    });
            }
            // Called without the lock, so the callback may itself add or remove notifications on
            // this observer.
            callback_(handle_, delivery.element, delivery.notification, refcon);
        }
    }

    ax::AXObserverCallback callback_;
    ax::AXObserver handle_;
    std::mutex mutex_;
    std::map<std::pair<std::uint64_t, std::string>, std::uint64_t> refcons_;
    std::deque<Delivery> waiting_;
};

X11Accessibility::X11Accessibility(X11Clients& clients)
    : clients_(clients), connection_(clients.connection()), actions_(clients) {
    clients_.addListener(*this);
}

X11Accessibility::~X11Accessibility() {
    // Done before any member is destroyed, since the listener methods use them.
    clients_.removeListener(*this);
}

ax::AXUIElement X11Accessibility::createApplication(ax::ProcessID pid) const {
    return ax::AXUIElement(pid, applicationElement);
}

ax::AXUIElement X11Accessibility::createSystemWide() const {
    return ax::AXUIElement(0, applicationElement);
}

AXError X11Accessibility::setMessagingTimeout(const ax::AXUIElement& element, float seconds) const {
    // The negated comparison also rejects NaN, which `seconds < 0` would let through; infinity is
    // caught by isfinite. Zero is accepted and means that the next wider setting applies.
    if (!element.isValid() || !(seconds >= 0) || !std::isfinite(seconds))
        return AXError::illegalArgument;
    if (element.pid() == 0)
        systemWideTimeout_.store(seconds);
    else
        element.storeMessagingTimeout(seconds);
    return AXError::success;
}

float X11Accessibility::timeout(const ax::AXUIElement& element) const {
    // The element's own value comes first, then the system-wide one, then the default: with 0 on
    // the element and 0.5 system-wide the result is 0.5.
    float seconds = element.messagingTimeout();
    if (seconds <= 0)
        seconds = systemWideTimeout_.load();
    return seconds > 0 ? seconds : defaultMessagingTimeout;
}

bool X11Accessibility::answers(const std::vector<WindowFacts>& windows,
                               const ax::AXUIElement& element) const {
    // One window stands for the whole process. If none supports the ping there is no way to ask,
    // and the process counts as answering rather than failing every request to it.
    auto pingable = std::ranges::find_if(windows, &WindowFacts::supportsPing);
    if (pingable == windows.end())
        return true;
    const xcb_window_t window = pingable->window;
    const xcb_atom_t protocols = connection_.atom("WM_PROTOCOLS");
    const xcb_atom_t ping = connection_.atom("_NET_WM_PING");
    // The serial stands in the timestamp's place, which the client sends back unchanged.
    const std::uint32_t serial = ++pingSerial_;
    auto send = [&] {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = serial;
        message.data.data32[2] = window;
        xcb_send_event(connection_.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    };
    auto isAnswer = [protocols, ping, serial](const xcb_generic_event_t& event) {
        // Clients send the answer with SendEvent, which sets the top bit of the type: 0xA1 & 0x7F
        // is 0x21, or 33, the client message type.
        if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        // Comparing the serial keeps a late answer to an earlier ping from passing for this one.
        return message.type == protocols && message.format == 32 &&
               message.data.data32[0] == ping && message.data.data32[1] == serial;
    };
    auto limit = std::chrono::milliseconds(static_cast<long>(timeout(element) * 1000));
    return connection_.sendAndWait(send, isAnswer, limit);
}

AXError X11Accessibility::copyAttributeValue(const ax::AXUIElement& element,
                                             const std::string& attribute, cf::Value& value) const {
    if (!element.isValid())
        return AXError::illegalArgument;
    const auto pid = element.pid();
    if (pid == 0) {
        if (attribute != focusedApplication)
            return AXError::attributeUnsupported;
        // The system-wide element answers this single attribute. It has no value both when no
        // window is active and when the active one has no known process.
        auto active = clients_.activeWindow();
        auto owner = active ? clients_.pid(*active) : std::nullopt;
        return owner ? answer(value, createApplication(*owner)) : AXError::noValue;
    }
    if (element.identifier() == applicationElement) {
        auto windows = clients_.windowsOf(pid);
        // An empty list can mean that the process has no windows or that the X connection is gone;
        // only the first makes the element invalid.
        if (windows.empty())
            return connection_.isLost() ? AXError::cannotComplete : AXError::invalidUIElement;
        // The ping is sent for application elements; a window element goes on to readWindow
        // without one, so its title or frame can be read while its program hangs.
        if (!answers(windows, element))
            return AXError::cannotComplete;
        return readApplication(pid, windows, element, attribute, value);
    }
    if (!isWindowIdentifier(element.identifier()))
        return actions_.copyAttributeValue(element, attribute, value);
    auto facts = clients_.facts(static_cast<xcb_window_t>(element.identifier()));
    // X reuses window ids, so a window found under this id must also still belong to the element's
    // process.
    if (!facts.exists || facts.pid != pid)
        return connection_.isLost() ? AXError::cannotComplete : AXError::invalidUIElement;
    return readWindow(facts, element, attribute, value);
}

AXError X11Accessibility::readApplication(ax::ProcessID pid,
                                          const std::vector<WindowFacts>& windows,
                                          const ax::AXUIElement& element,
                                          const std::string& attribute, cf::Value& value) const {
    if (attribute == role)
        return answer(value, "AXApplication");
    if (attribute == ax::names::windows) {
        cf::Array elements;
        for (const auto& facts : windows)
            elements.emplace_back(ax::AXUIElement(pid, facts.window));
        return answer(value, std::move(elements));
    }
    if (attribute == ax::names::focusedWindow) {
        auto active = clients_.activeWindow();
        // The active window may belong to another program; this one then has no focused window.
        if (!active || clients_.pid(*active) != pid)
            return AXError::noValue;
        return answer(value, ax::AXUIElement(pid, *active));
    }
    return actions_.copyAttributeValue(element, attribute, value);
}

AXError X11Accessibility::readWindow(const WindowFacts& facts, const ax::AXUIElement& element,
                                     const std::string& attribute, cf::Value& value) const {
    if (attribute == role)
        return answer(value, "AXWindow");
    if (attribute == ax::names::subrole) {
        switch (clients_.kind(facts)) {
        case WindowKind::normal:
            return answer(value, ax::names::standardWindow);
        case WindowKind::dialog:
            return answer(value, ax::names::dialog);
        case WindowKind::other:
            return answer(value, "AXUnknown");
        }
    }
    // A window without a title gives an empty string, not an error.
    if (attribute == ax::names::title)
        return answer(value, facts.title.value_or(""));
    if (attribute == ax::names::minimized)
        return answer(value, clients_.isHidden(facts));
    if (attribute == ax::names::fullScreen)
        return answer(value, clients_.has(facts, "_NET_WM_STATE_FULLSCREEN"));
    if (attribute == ax::names::position)
        return answer(value, facts.frame.origin);
    if (attribute == ax::names::size)
        return answer(value, facts.frame.size);
    // With no active window the optional is empty and compares unequal, so the answer is false.
    if (attribute == ax::names::main)
        return answer(value, clients_.activeWindow() == facts.window);
    return actions_.copyAttributeValue(element, attribute, value);
}

AXError X11Accessibility::setAttributeValue(const ax::AXUIElement& element,
                                            const std::string& attribute,
                                            const cf::Value& value) const {
    if (!element.isValid())
        return AXError::illegalArgument;
    return actions_.setAttributeValue(element, attribute, value);
}

AXError X11Accessibility::performAction(const ax::AXUIElement& element,
                                        const std::string& action) const {
    if (!element.isValid())
        return AXError::illegalArgument;
    return actions_.performAction(element, action);
}

AXError X11Accessibility::observerCreate(ax::ProcessID pid, ax::AXObserverCallback callback,
                                         ax::AXObserver& observer) {
    if (!callback || pid <= 0)
        return AXError::illegalArgument;
    // A process must have a window at this moment to be observed; an observer asked for before the
    // program's first window is refused.
    if (clients_.windowsOf(pid).empty())
        return AXError::failure;
    auto created = Observer::make(pid, callback);
    observer = created->handle();
    std::lock_guard lock(mutex_);
    // The map keeps the observer alive; the caller gets only the handle, through which find leads
    // back to it.
    observers_[pid].push_back(std::move(created));
    return AXError::success;
}

std::shared_ptr<X11Accessibility::Observer>
X11Accessibility::find(const ax::AXObserver& observer) const {
    std::lock_guard lock(mutex_);
    auto found = observers_.find(observer.pid());
    if (found == observers_.end())
        return nullptr;
    auto match = std::ranges::find_if(
        found->second, [&](const auto& candidate) { return candidate->handle() == observer; });
    return match == found->second.end() ? nullptr : *match;
}

AXError X11Accessibility::observerAddNotification(const ax::AXObserver& observer,
                                                  const ax::AXUIElement& element,
                                                  const std::string& notification,
                                                  std::uint64_t refcon) {
    auto found = find(observer);
    if (!found)
        return AXError::invalidUIElementObserver;
    if (!element.isValid() || element.pid() != observer.pid())
        return AXError::illegalArgument;
    if (std::ranges::find(knownNotifications, notification) == knownNotifications.end())
        return AXError::notificationUnsupported;
    if (element.identifier() != applicationElement) {
        if (!isWindowIdentifier(element.identifier()))
            return AXError::notificationUnsupported;
        // A window must exist and belong to the process when the registration is made. Removal
        // does not ask this, so it also works after the window is gone.
        auto facts = clients_.facts(static_cast<xcb_window_t>(element.identifier()));
        if (!facts.exists || facts.pid != element.pid())
            return AXError::invalidUIElement;
    }
    return found->add(element.identifier(), notification, refcon);
}

AXError X11Accessibility::observerRemoveNotification(const ax::AXObserver& observer,
                                                     const ax::AXUIElement& element,
                                                     const std::string& notification) {
    auto found = find(observer);
    if (!found)
        return AXError::invalidUIElementObserver;
    if (!element.isValid() || element.pid() != observer.pid())
        return AXError::illegalArgument;
    // Once perform has handled the window's destruction this answers notificationNotRegistered, as
    // the entries were erased there.
    return found->remove(element.identifier(), notification);
}

// registeredOn is the element whose registrations are looked up, window the one handed to the
// callback. They differ for a new or newly focused window, which is reported to those registered
// on the application: registeredOn is 0 and window, say, 0x2A00007.
void X11Accessibility::deliver(ax::ProcessID pid, std::uint64_t registeredOn, xcb_window_t window,
                               const char* notification) {
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        auto found = observers_.find(pid);
        if (found == observers_.end())
            return;
        // Copied so that mutex_ is not held while the observers take their own locks.
        observers = found->second;
    }
    for (const auto& observer : observers)
        observer->deliver(registeredOn, ax::AXUIElement(pid, window), notification);
}

void X11Accessibility::clientsAdded(const std::vector<Client>& clients) {
    for (const auto& client : clients)
        deliver(client.pid, applicationElement, client.window, ax::names::windowCreated);
}

void X11Accessibility::clientsRemoved(const std::vector<Client>& clients) {
    for (const auto& client : clients)
        deliver(client.pid, client.window, client.window, ax::names::elementDestroyed);
}

void X11Accessibility::activeWindowChanged(const std::optional<Client>& client) {
    // When no window is active any more, nobody is notified.
    if (client)
        deliver(client->pid, applicationElement, client->window, ax::names::focusedWindowChanged);
}

void X11Accessibility::titleChanged(const Client& client) {
    deliver(client.pid, client.window, client.window, ax::names::titleChanged);
}

void X11Accessibility::hiddenChanged(const Client& client, bool hidden) {
    deliver(client.pid, client.window, client.window,
            hidden ? ax::names::windowMiniaturized : ax::names::windowDeminiaturized);
}

void X11Accessibility::moved(const Client& client) {
    deliver(client.pid, client.window, client.window, ax::names::windowMoved);
}

void X11Accessibility::resized(const Client& client) {
    deliver(client.pid, client.window, client.window, ax::names::windowResized);
}

} // namespace ferrow::platform::x11
