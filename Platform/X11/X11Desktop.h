#pragma once

#include "Desktop/DesktopServices.h"
#include "Foundation/MainQueue.h"
#include "X11/X11Accessibility.h"
#include "X11/X11ActingWorkspace.h"
#include "X11/X11Clients.h"
#include "X11/X11DisplayOptions.h"
#include "X11/X11Keyboard.h"
#include "X11/X11Permissions.h"
#include "X11/X11ScreenCapture.h"
#include "X11/X11Screens.h"
#include "X11/X11Symbols.h"
#include "X11/X11WindowServer.h"
#include "X11/X11Workspace.h"
#include "X11/XConnection.h"

#include <memory>
#include <string>

namespace ferrow::platform::x11 {

// A real desktop under an EWMH window manager: one connection and one instance of each
// service over it. Built, used and destroyed on the main thread, whose queue must outlive it.
class X11Desktop {
public:
    struct Opened {
        std::unique_ptr<X11Desktop> desktop; // null on failure
        std::string reason;
    };
    // nullptr opens $DISPLAY.
    static Opened open(MainQueue& queue, const char* displayName = nullptr);

    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;
    ~X11Desktop();

    DesktopServices services();
    XConnection& connection() { return *connection_; }
    X11Clients& clients() { return *clients_; }
    X11Workspace& workspace() { return *workspace_; }
    X11Symbols& symbols() { return *symbols_; }
    X11Accessibility& accessibility() { return *accessibility_; }
    X11Keyboard& keyboard() { return *keyboard_; }
    // Whether a window manager announced itself with _NET_SUPPORTING_WM_CHECK at start.
    bool hasWindowManager() const { return hasWindowManager_; }

private:
    X11Desktop(MainQueue& queue, std::unique_ptr<XConnection> connection);

    std::unique_ptr<XConnection> connection_;
    bool hasWindowManager_ = false;
    std::unique_ptr<X11Clients> clients_;
    std::unique_ptr<X11Accessibility> accessibility_;
    std::unique_ptr<X11Screens> screens_;
    std::unique_ptr<X11WindowServer> windowServer_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11Symbols> symbols_;
    std::unique_ptr<X11Permissions> permissions_;
    std::unique_ptr<X11DisplayOptions> displayOptions_;
    std::unique_ptr<X11Pointer> pointer_;
    std::unique_ptr<X11Keyboard> keyboard_;
    std::unique_ptr<X11ScreenCapture> screenCapture_;
};

} // namespace ferrow::platform::x11
