#pragma once

#include "Accessibility/Accessibility.h"

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ferrow::platform::x11 {

class X11Clients;
class X11Symbols;
class XConnection;

// Focusing and changing other clients' windows by asking the window manager, as EWMH lets a
// pager do (a map of a managed window is a request to the manager too), and an app is quit by
// closing its windows, never by a signal. Every request answers whether it was sent: the
// manager carries it out in its own time. Any thread.
class X11WindowControl {
public:
    using ProcessID = std::int32_t;

    // The close button of a window is an element of its own: the window's number with this bit.
    static constexpr std::uint64_t closeButtonBit = std::uint64_t{1} << 32;

    // The clients must outlive the control.
    explicit X11WindowControl(X11Clients& clients);
    X11WindowControl(const X11WindowControl&) = delete;
    X11WindowControl& operator=(const X11WindowControl&) = delete;
    ~X11WindowControl();

    // _NET_ACTIVE_WINDOW as a pager with the latest server time: the manager raises and focuses
    // that window alone, restoring it when minimised. A window on another desktop is reached by
    // going to its desktop first.
    bool activate(xcb_window_t window);
    // _NET_RESTACK_WINDOW to the top of its layer.
    bool raise(xcb_window_t window);
    // _NET_WM_STATE without hidden, and the window mapped.
    bool restore(xcb_window_t window);
    // ICCCM's iconic state.
    bool minimize(xcb_window_t window);
    bool close(xcb_window_t window);

    // The app's client windows, front first.
    std::vector<xcb_window_t> windows(ProcessID pid);
    // Its front window forward; with allWindows every window of it over the others first.
    bool activateApp(ProcessID pid, bool allWindows);
    // Every window minimised, or every minimised one restored.
    bool hideApp(ProcessID pid);
    bool unhideApp(ProcessID pid);
    bool quitApp(ProcessID pid);

    // The accessibility side: "AXMinimized" and "AXMain" set, "AXRaise" on a window,
    // "AXPress" on its close button, and "AXCloseButton" read.
    ax::AXError setAttribute(const ax::AXUIElement& element, const std::string& attribute,
                             const cf::Value& value);
    ax::AXError perform(const ax::AXUIElement& element, const std::string& action);
    ax::AXError closeButton(const ax::AXUIElement& element, cf::Value& value);

    // The process functions that bring an app or one window forward: GetProcessForPID,
    // _SLPSSetFrontProcessWithOptions and SLPSPostEventRecordTo (which has nothing left to do).
    void addProcessFunctions(X11Symbols& symbols);

    // The latest server time seen in an event; XCB_CURRENT_TIME before any.
    xcb_timestamp_t lastServerTime() const { return lastTime_.load(); }

private:
    // A managed window of that process.
    bool owns(ProcessID pid, xcb_window_t window);
    bool sent(xcb_void_cookie_t cookie);
    void noteTime(const xcb_generic_event_t& event);

    X11Clients& clients_;
    XConnection& connection_;
    std::uint64_t handlerID_ = 0;
    std::atomic<xcb_timestamp_t> lastTime_{XCB_CURRENT_TIME};
};

} // namespace ferrow::platform::x11
