/*
 * Opens one X connection and builds every desktop service over it, each after the ones it takes by
 * reference. A failed connection yields a reason and no desktop, while a missing window manager is
 * only logged and remembered. The services are then handed out together, and torn down in the
 * reverse of the order they were built.
 */
#include "X11/X11Desktop.h"

#include "Foundation/Log.h"

namespace ferrow::platform::x11 {
namespace {

const Log& log() {
    static const Log instance("com.ferrow.app", "X11");
    return instance;
}

// The manager names a check window on the root, and the window names itself.
bool announcesWindowManager(XConnection& connection) {
    const xcb_atom_t check = connection.ewmh()->_NET_SUPPORTING_WM_CHECK;
    auto window = connection.windowProperty(connection.root(), check);
    // The second read rejects a stale root property: an id left by a manager that has exited names
    // a window that no longer answers with itself.
    return window && connection.windowProperty(*window, check) == window;
}

} // namespace

X11Desktop::Opened X11Desktop::open(MainQueue& queue, const char* displayName) {
    auto opened = XConnection::open(queue, displayName);
    if (!opened.connection)
        return {nullptr, opened.reason};
    // The constructor is private, so std::make_unique could not call it.
    return {std::unique_ptr<X11Desktop>(new X11Desktop(queue, std::move(opened.connection))), {}};
}

X11Desktop::X11Desktop(MainQueue& queue, std::unique_ptr<XConnection> connection)
    : connection_(std::move(connection)) {
    // Asked once: a manager that starts or exits later does not change the answer.
    hasWindowManager_ = announcesWindowManager(*connection_);
    if (!hasWindowManager_)
        log().error("no EWMH window manager announces itself (_NET_SUPPORTING_WM_CHECK); "
                    "windows are read as the server lists them");
    connection_->addLostHandler(
        [] { log().error("the X server went away; the desktop shows nothing from now on"); });
    clients_ = std::make_unique<X11Clients>(*connection_);
    accessibility_ = std::make_unique<X11Accessibility>(*clients_);
    screens_ = std::make_unique<X11Screens>(*connection_);
    windowServer_ = std::make_unique<X11WindowServer>(*clients_, *screens_);
    // The workspace and the symbols both work with this control, so accessibility has to exist
    // before either.
    auto& control = accessibility_->actions().control();
    workspace_ = std::make_unique<X11ActingWorkspace>(*clients_, queue, control);
    symbols_ = std::make_unique<X11Symbols>(*clients_);
    control.addProcessFunctions(*symbols_);
    permissions_ = std::make_unique<X11Permissions>(*workspace_);
    displayOptions_ = std::make_unique<X11DisplayOptions>(*connection_);
    pointer_ = std::make_unique<X11Pointer>(*connection_);
    keyboard_ = std::make_unique<X11Keyboard>(*connection_, queue);
    screenCapture_ = std::make_unique<X11ScreenCapture>(*connection_);
}

// The services go before the connection they stand on.
X11Desktop::~X11Desktop() {
    // The connection is not reset here: as a member it is destroyed after this body, when no
    // service is left.
    screenCapture_.reset();
    keyboard_.reset();
    pointer_.reset();
    displayOptions_.reset();
    permissions_.reset();
    symbols_.reset();
    workspace_.reset();
    windowServer_.reset();
    screens_.reset();
    accessibility_.reset();
    clients_.reset();
}

DesktopServices X11Desktop::services() {
    // The keyboard fills three places because one object serves hot keys, event taps and secure
    // input, which share its grab state.
    return {*accessibility_, *windowServer_,   *screens_,  *workspace_,
            *symbols_,       *keyboard_,       *keyboard_, *keyboard_,
            *permissions_,   *displayOptions_, *pointer_,  *screenCapture_};
}

} // namespace ferrow::platform::x11
