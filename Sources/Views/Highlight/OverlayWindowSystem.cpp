#include "Views/Highlight/OverlayWindowSystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ferrow::OverlayWindowSystem {
namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

void setDesktopAndStates(xcb_connection_t* x, QWidget& window) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, atom(x, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &everyDesktop);
    // Qt adds its own states (above) to these when it maps the window.
    const xcb_atom_t states[] = {atom(x, "_NET_WM_STATE_STICKY"),
                                 atom(x, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(x, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, atom(x, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        3, states);
    xcb_flush(x);
}

// The same asked of the window manager for a mapped window. It removes a window's desktop and
// states when it is withdrawn, and may do so only after the next showing has set them again.
void requestDesktopAndStates(xcb_connection_t* x, QWidget& window) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto send = [&](const char* type, std::array<std::uint32_t, 4> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = atom(x, type);
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(x, 0, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    };
    constexpr std::uint32_t add = 1, pager = 2;
    send("_NET_WM_DESKTOP", {0xFFFFFFFF, pager, 0, 0});
    send("_NET_WM_STATE",
         {add, atom(x, "_NET_WM_STATE_SKIP_TASKBAR"), atom(x, "_NET_WM_STATE_SKIP_PAGER"), pager});
    send("_NET_WM_STATE", {add, atom(x, "_NET_WM_STATE_STICKY"), 0, pager});
    xcb_flush(x);
}

// A widget's show event comes before its window is mapped: the properties are in place when
// the window manager reads them, and the requests follow the map on the next turn.
class EveryShowing final : public QObject {
public:
    explicit EveryShowing(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A spontaneous one comes from the server for a window that is mapped already.
        if (event->type() != QEvent::Show || event->spontaneous() || watched != parent())
            return false;
        xcb_connection_t* x = connection();
        if (!x)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        setDesktopAndStates(x, *window);
        QMetaObject::invokeMethod(
            this,
            [x, window = QPointer<QWidget>(window)] {
                if (window && window->isVisible())
                    requestDesktopAndStates(x, *window);
            },
            Qt::QueuedConnection);
        return false;
    }
};

// Main thread only, as every widget.
std::vector<QPointer<QWidget>>& keptAbove() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

bool isCompositing() {
    xcb_connection_t* x = connection();
    if (!x)
        return true;
    // Screen 0's manager; Qt puts every window on one X screen.
    static const xcb_atom_t selection = atom(x, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    auto* reply = xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void placeOnEveryDesktop(QWidget& window) {
    xcb_connection_t* x = connection();
    if (!x)
        return;
    setDesktopAndStates(x, window);
    new EveryShowing(window);
}

void keepAboveOverlays(QWidget& window) {
    auto& windows = keptAbove();
    std::erase_if(windows, [](const QPointer<QWidget>& kept) { return kept.isNull(); });
    windows.emplace_back(&window);
}

void raiseOverlay(QWidget& overlay) {
    overlay.raise();
    // The window manager takes the requests in order: these end up above the overlay.
    for (const QPointer<QWidget>& window : keptAbove())
        if (window && window->isVisible())
            window->raise();
}

} // namespace ferrow::OverlayWindowSystem
