#pragma once

#include "Foundation/DispatchQueue.h"
#include "ScreenCapture/ScreenCapture.h"

#include <xcb/xcb.h>

#include <optional>
#include <set>

namespace ferrow::platform::x11 {

class XConnection;

// Window pictures through the Composite extension. The listing is the window manager's client
// windows, each framed by its own area in root coordinates (the manager's decoration is not part
// of the picture, so it is not part of the frame either). A captured window stays redirected, so
// the server keeps its whole content even where other windows cover it; the server drops the
// redirection when the window goes.
//
// The X work and every completion run on one thread of the service's own, one request at a time;
// only that thread touches the state below.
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
    // Redirects a window not yet redirected by this service; the X error otherwise.
    bool redirect(xcb_window_t window);

    XConnection& connection_;
    std::optional<std::optional<screencapture::SCError>> composite_;
    std::set<xcb_window_t> redirected_;
    // Last, so that it finishes its jobs while the state above still exists.
    SerialDispatchQueue queue_;
};

} // namespace ferrow::platform::x11
