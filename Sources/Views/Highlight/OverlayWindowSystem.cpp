#include "Views/Highlight/OverlayWindowSystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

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

// A widget's show event comes before its window is mapped: the properties are in place when
// the window manager reads them.
class EveryShowing final : public QObject {
public:
    explicit EveryShowing(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A spontaneous one comes from the server for a window that is mapped already.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched == parent())
            if (xcb_connection_t* x = connection())
                setDesktopAndStates(x, *static_cast<QWidget*>(watched));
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
