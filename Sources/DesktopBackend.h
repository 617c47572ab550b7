#pragma once

#include "CompositionRoot.h"
#include "ScreenCapture/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferrow {

namespace platform::x11 {
class X11Desktop;
}

// The real desktop under the composition root: the X11 backend over the display the process was
// started on, the installed apps from the desktop files, this process, the user's defaults file
// and data directory. Main thread only.
class DesktopBackend {
public:
    static constexpr const char* noDisplayMessage = "Ferrow needs an X11 display; set DISPLAY";

    struct Opened {
        std::unique_ptr<DesktopBackend> backend; // null when no display could be opened
        std::string reason;                      // the X library's, for the log
    };
    // nullptr opens $DISPLAY.
    static Opened open(platform::MainQueue& queue, const char* displayName = nullptr);

    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;
    ~DesktopBackend();

    // What the composition root stands on; `defaults` and `dataDirectory` may be replaced.
    CompositionRoot::Environment environment(WindowOutlining* outliner = nullptr);
    platform::x11::X11Desktop& desktop() { return *desktop_; }
    // The picture that the windows of the running app carry (_NET_WM_ICON), nearest
    // `wantedSide` pixels, never the window manager's default; main thread only.
    std::optional<platform::cg::CGImage> windowIcon(const std::string& bundleID,
                                                    int wantedSide) const;
    // What the user has to unbind by hand where the window manager's own Alt-Tab cannot be
    // switched off; empty where it can.
    const std::string& unbindByHand() const;
    // Writes the user's defaults that are still on their way to the disk.
    void flush();
    // Called once, on the main thread, when the X server goes away; the application then stops.
    void setOnConnectionLost(std::function<void()> handler);
    // Whether the X server has gone; asks it with a round trip while the connection stands.
    bool isDisplayLost();

private:
    struct Parts;
    DesktopBackend(platform::MainQueue& queue, std::unique_ptr<platform::x11::X11Desktop> desktop,
                   const char* displayName);

    platform::MainQueue& queue_;
    std::unique_ptr<platform::x11::X11Desktop> desktop_;
    std::unique_ptr<Parts> parts_;
    std::function<void()> onConnectionLost_;
};

} // namespace ferrow
