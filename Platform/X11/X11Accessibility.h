/*
 * Declares the X11 implementation of the ax::Accessibility interface. The object sits on a shared
 * X11Clients: reads work on the WindowFacts it supplies, and its change reports arrive through the
 * privately inherited ClientListener. Observers are kept per process id, while setting attributes
 * and performing actions has its own half in X11AccessibilityActions, built on the same clients.
 */
#pragma once

#include "Accessibility/Accessibility.h"
#include "X11/X11AccessibilityActions.h"
#include "X11/X11Clients.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ferrow::platform::x11 {

// Accessibility over the managed windows. An element is (pid, window id); an application's has
// window id 0 and the system-wide element is (0, 0). A client that lists _NET_WM_PING among its
// protocols and does not answer it within the messaging time-out does not answer at all.
class X11Accessibility final : public ax::Accessibility, private ClientListener {
public:
    // The messaging time-out when neither an element nor the system-wide element has one.
    static constexpr float defaultMessagingTimeout = 6.0f;

    // The clients are kept by reference, so they must outlive this object.
    explicit X11Accessibility(X11Clients& clients);
    // X11Clients stores its listeners as bare pointers, so a listener has to keep one address for
    // as long as it is registered.
    X11Accessibility(const X11Accessibility&) = delete;
    X11Accessibility& operator=(const X11Accessibility&) = delete;
    ~X11Accessibility() override;

    // A constant: no permission is looked up, so a caller that polls for it gets through on its
    // first call.
    bool isProcessTrusted() const override { return true; }
    ax::AXUIElement createApplication(ax::ProcessID pid) const override;
    ax::AXUIElement createSystemWide() const override;
    ax::AXError setMessagingTimeout(const ax::AXUIElement& element, float seconds) const override;
    ax::AXError copyAttributeValue(const ax::AXUIElement& element, const std::string& attribute,
                                   cf::Value& value) const override;
    ax::AXError setAttributeValue(const ax::AXUIElement& element, const std::string& attribute,
                                  const cf::Value& value) const override;
    ax::AXError performAction(const ax::AXUIElement& element,
                              const std::string& action) const override;

    ax::AXError observerCreate(ax::ProcessID pid, ax::AXObserverCallback callback,
                               ax::AXObserver& observer) override;
    ax::AXError observerAddNotification(const ax::AXObserver& observer,
                                        const ax::AXUIElement& element,
                                        const std::string& notification,
                                        std::uint64_t refcon) override;
    ax::AXError observerRemoveNotification(const ax::AXObserver& observer,
                                           const ax::AXUIElement& element,
                                           const std::string& notification) override;

    // Returns a reference to a member. Whoever keeps it, or the control() behind it, as
    // X11ActingWorkspace does, must be gone before this object is.
    X11AccessibilityActions& actions() { return actions_; }

private:
    class Observer;

    ax::AXError readApplication(ax::ProcessID pid, const std::vector<WindowFacts>& windows,
                                const ax::AXUIElement& element, const std::string& attribute,
                                cf::Value& value) const;
    ax::AXError readWindow(const WindowFacts& facts, const ax::AXUIElement& element,
                           const std::string& attribute, cf::Value& value) const;
    // Whether the client answers a ping within the element's time-out.
    bool answers(const std::vector<WindowFacts>& windows, const ax::AXUIElement& element) const;
    float timeout(const ax::AXUIElement& element) const;
    std::shared_ptr<Observer> find(const ax::AXObserver& observer) const;
    void deliver(ax::ProcessID pid, std::uint64_t registeredOn, xcb_window_t window,
                 const char* notification);

    // X11Clients makes these calls while it handles an event. It leaves out windows of this
    // process and windows without a known pid, and calls moved() before resized() when both
    // changed. currentDesktopChanged() is not overridden here.
    void clientsAdded(const std::vector<Client>& clients) override;
    void clientsRemoved(const std::vector<Client>& clients) override;
    void activeWindowChanged(const std::optional<Client>& client) override;
    void titleChanged(const Client& client) override;
    void hiddenChanged(const Client& client, bool hidden) override;
    void moved(const Client& client) override;
    void resized(const Client& client) override;

    X11Clients& clients_;
    XConnection& connection_;
    X11AccessibilityActions actions_;
    // Mutable because setMessagingTimeout() is const in the interface, and atomic so that it can
    // be read without holding mutex_.
    mutable std::atomic<float> systemWideTimeout_{0.0f};
    mutable std::atomic<std::uint32_t> pingSerial_{0};

    mutable std::mutex mutex_;
    // One process can have several observers. The shared pointers let an observer taken out by
    // find() stay alive even if its entry is erased meanwhile.
    std::map<ax::ProcessID, std::vector<std::shared_ptr<Observer>>> observers_;
};

} // namespace ferrow::platform::x11
