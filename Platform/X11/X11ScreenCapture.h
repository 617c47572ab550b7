#pragma once

#include "ScreenCapture/ScreenCapture.h"

#include <xcb/xcb.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace ferrow::platform::x11 {

class XConnection;
struct PixelLayout;

// Window pictures through the Composite extension. The listing is the window manager's client
// windows, each framed by its own area in root coordinates (the manager's decoration is not part
// of the picture, so it is not part of the frame either). A captured window stays redirected, so
// the server keeps its whole content even where other windows cover it; the server drops the
// redirection when the window goes.
//
// The X work and every completion run off the caller's thread, several requests at once on the
// shared pool, so that a panel of previews is captured in parallel. A window larger than its
// picture is read a band of rows at a time: a capture holds a few MiB whatever the window's size.
class X11ScreenCapture final : public screencapture::ScreenCapture {
public:
    explicit X11ScreenCapture(XConnection& connection);
    X11ScreenCapture(const X11ScreenCapture&) = delete;
    X11ScreenCapture& operator=(const X11ScreenCapture&) = delete;
    // Finishes the requests already made, then gives the redirected windows back.
    ~X11ScreenCapture() override;

    void getShareableContent(
        bool excludingDesktopWindows, bool onScreenWindowsOnly,
        std::function<void(screencapture::ShareableContentResult)> completion) override;
    void captureImage(const screencapture::SCContentFilter& filter,
                      const screencapture::SCStreamConfiguration& configuration,
                      std::function<void(screencapture::CaptureResult)> completion) override;

private:
    screencapture::ShareableContentResult list(bool excludingDesktopWindows,
                                               bool onScreenWindowsOnly);
    screencapture::CaptureResult capture(xcb_window_t window, int width, int height);
    // Nothing when Composite can name window pixmaps, else why not.
    std::optional<screencapture::SCError> checkComposite();
    // The window's pixmap named as `pixmap`, redirecting it first where this service has not;
    // why not otherwise.
    std::optional<std::string> namePixmap(xcb_window_t window, xcb_pixmap_t pixmap);
    // Redirects a window not yet redirected by this service; the X error otherwise.
    bool redirect(xcb_window_t window);
    // The window's inside, read from its pixmap band by band and scaled as it comes.
    screencapture::CaptureResult readScaled(xcb_window_t window, xcb_pixmap_t pixmap, int x, int y,
                                            int w, int h, int width, int height, std::uint8_t depth,
                                            const PixelLayout& layout);
    // Runs the job on the pool, counted until it has finished.
    void run(std::function<void()> job);

    XConnection& connection_;
    // Guards the state below: a window is redirected once, whichever capture comes first.
    std::mutex mutex_;
    std::condition_variable finished_;
    int running_ = 0;
    std::optional<std::optional<screencapture::SCError>> composite_;
    std::set<xcb_window_t> redirected_;
};

} // namespace ferrow::platform::x11
