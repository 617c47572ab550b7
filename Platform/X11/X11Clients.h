#pragma once

#include "CoreFoundation/Geometry.h"
#include "X11/XConnection.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ferrow::platform::x11 {

using ProcessID = std::int32_t;

// _NET_WM_DESKTOP of a window shown on every desktop.
inline constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// What one client window shows at one moment, read in one round trip.
struct WindowFacts {
    xcb_window_t window = XCB_NONE;
    bool exists = false; // false once the window is gone
    std::optional<ProcessID> pid;
    cf::Rect frame{}; // the manager's frame in root coordinates
    bool viewable = false;
    std::vector<xcb_atom_t> types;
    std::vector<xcb_atom_t> states;
    std::optional<std::uint32_t> desktop;
    std::optional<std::string> title;
    std::optional<WMClass> wmClass;
    bool transient = false;
    bool supportsPing = false;
};

enum class WindowKind { normal, dialog, other };

// A managed window and its owner.
struct Client {
    xcb_window_t window = XCB_NONE;
    ProcessID pid = 0;
    friend bool operator==(const Client&, const Client&) = default;
};

// Told on the main thread, in the order the server's events came, what changed among the
// managed windows.
class ClientListener {
public:
    virtual ~ClientListener() = default;
    virtual void clientsAdded(const std::vector<Client>&) {}
    virtual void clientsRemoved(const std::vector<Client>&) {}
    virtual void activeWindowChanged(const std::optional<Client>&) {}
    virtual void currentDesktopChanged() {}
    virtual void titleChanged(const Client&) {}
    virtual void hiddenChanged(const Client&, bool /*hidden*/) {}
    virtual void moved(const Client&) {}
    virtual void resized(const Client&) {}
};

// The managed windows of one X connection, as the window manager lists them: fresh reads that
// any thread may make, a cache of each window's facts that events keep true, and the changes
// that the services turn into notifications. The windows of this process (the switcher's own)
// are never told as changes, never stand for the active window and own no app. Built and
// destroyed on the main thread.
class X11Clients {
public:
    explicit X11Clients(XConnection& connection);
    X11Clients(const X11Clients&) = delete;
    X11Clients& operator=(const X11Clients&) = delete;
    ~X11Clients();

    XConnection& connection() const { return connection_; }

    // _NET_CLIENT_LIST, in the manager's order (oldest first).
    std::vector<xcb_window_t> clientList() const;
    // _NET_CLIENT_LIST_STACKING reversed: front first.
    std::vector<xcb_window_t> stackingFrontFirst() const;
    // _NET_ACTIVE_WINDOW; while one of this process's windows holds it, the window that held it
    // before, as on a platform whose panels take keys without becoming the front window.
    std::optional<xcb_window_t> activeWindow() const;
    std::uint32_t currentDesktop() const;
    std::uint32_t numberOfDesktops() const;

    WindowFacts facts(xcb_window_t window) const;
    std::vector<WindowFacts> facts(const std::vector<xcb_window_t>& windows) const;
    // _NET_WM_PID, else the X resource extension's client pid.
    std::optional<ProcessID> pid(xcb_window_t window) const;
    // The client windows of the process, front first; none for this process.
    std::vector<WindowFacts> windowsOf(ProcessID pid) const;
    bool isOwn(const WindowFacts& facts) const { return facts.pid == ownPID_; }

    WindowKind kind(const WindowFacts& facts) const;
    bool has(const WindowFacts& facts, const char* state) const;
    bool isHidden(const WindowFacts& facts) const { return has(facts, "_NET_WM_STATE_HIDDEN"); }
    // On the current desktop (or on all of them).
    bool isOnCurrentDesktop(const WindowFacts& facts, std::uint32_t current) const;

    // Main thread: the managed windows as the changes told so far have left them.
    std::vector<Client> known() const;

    // Main thread; a listener is told until it is removed.
    void addListener(ClientListener& listener);
    void removeListener(ClientListener& listener);

private:
    // A window of this process is known with pid 0: present, but told to no one.
    struct Known {
        ProcessID pid = 0;
        bool hidden = false;
        cf::Rect frame{};
    };
    struct Cached {
        std::uint64_t generation = 0;
        std::optional<WindowFacts> facts;
    };
    struct Requests;

    std::vector<WindowFacts> read(const std::vector<xcb_window_t>& windows) const;
    ProcessID toldPID(const WindowFacts& facts) const;
    std::optional<ProcessID> resourcePID(xcb_window_t window) const;
    void invalidate(const xcb_generic_event_t& event);
    void handle(const xcb_generic_event_t& event);
    void clientListChanged();
    void activeChanged();
    void propertyChanged(xcb_window_t window, xcb_atom_t atom);
    void configured(xcb_window_t window);
    void forget(const std::vector<xcb_window_t>& windows);
    template <typename Call> void tell(Call call);

    static constexpr std::uint32_t clientMask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

    XConnection& connection_;
    const ProcessID ownPID_;
    xcb_atom_t hiddenAtom_ = XCB_NONE;
    bool hasResourceExtension_ = false;
    XConnection::HandlerID handlerID_ = 0;
    XConnection::HandlerID watcherID_ = 0;

    // Any thread.
    mutable std::mutex cacheMutex_;
    mutable std::unordered_map<xcb_window_t, Cached> cache_;
    mutable std::unordered_map<xcb_window_t, ProcessID> pids_;
    // The last active window that was not this process's.
    mutable std::optional<xcb_window_t> foreignActive_;

    // Main thread.
    std::vector<xcb_window_t> order_;
    std::map<xcb_window_t, Known> known_;
    std::optional<xcb_window_t> active_;
    std::vector<ClientListener*> listeners_;
};

} // namespace ferrow::platform::x11
