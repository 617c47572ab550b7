#include "Views/Highlight/OverlayWindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

} // namespace ferrow::OverlayWindowSystem
