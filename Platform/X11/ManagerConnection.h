#pragma once

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ferrow::platform::x11 {

// A connection of its own for talking to the window manager about its settings: which manager
// runs, its root properties, requests it answers, and whether it holds a key. Apart from the
// desktop's connection so that the guard process, which has no desktop, can use it too. One
// thread at a time.
class ManagerConnection {
public:
    // nullptr opens $DISPLAY; nullptr back when there is no display.
    static std::unique_ptr<ManagerConnection> open(const char* displayName = nullptr);

    ManagerConnection(const ManagerConnection&) = delete;
    ManagerConnection& operator=(const ManagerConnection&) = delete;
    ~ManagerConnection();

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    bool isLost() const { return xcb_connection_has_error(connection_) != 0; }
    xcb_atom_t atom(std::string_view name);

    // The name the running manager gives its _NET_SUPPORTING_WM_CHECK window (_NET_WM_NAME);
    // nullopt when no manager announces itself.
    std::optional<std::string> windowManagerName();
    // A text property of the root (UTF8_STRING or STRING); nullopt when it is not set.
    std::optional<std::string> rootText(std::string_view property);

    // Sends a manager request: a client message to the root, as the EWMH asks.
    void sendToManager(std::string_view type, std::array<std::uint32_t, 5> data,
                       xcb_window_t window = XCB_NONE);
    // Waits until the manager has handled every request sent before this one: asks it for the
    // frame extents of a window of ours and waits for its answer. False after the time limit.
    bool waitForManager(std::chrono::milliseconds limit);

    // Changes of the root's properties from now on are heard (earlier ones are dropped) until
    // stopWatchingRoot(), which drops what is still queued: the connection keeps no backlog.
    void watchRoot();
    void stopWatchingRoot();
    // Waits for the next change of a root property heard since watchRoot(). False after the
    // time limit.
    bool waitForRootChange(std::string_view property, std::chrono::milliseconds limit);

    // Whether another client holds the key with exactly these modifiers on the root: a grab of
    // it is refused. Nullopt when the keyboard has no such key.
    std::optional<bool> isKeyHeld(std::uint32_t keysym, std::uint16_t modifiers);

private:
    ManagerConnection(xcb_connection_t* connection, xcb_window_t root);
    std::optional<xcb_keycode_t> keycode(std::uint32_t keysym);
    // Hands out events until a property change is `wanted`; false after the time limit.
    bool
    waitForPropertyChange(std::chrono::milliseconds limit,
                          const std::function<bool(const xcb_property_notify_event_t&)>& wanted);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_window_t probeWindow_ = XCB_NONE;
};

} // namespace ferrow::platform::x11
