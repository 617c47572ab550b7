#pragma once

#include "CoreFoundation/Geometry.h"
#include "ScreenCapture/Image.h"
#include "WindowServer/WindowServer.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ferrow::platform::screencapture {

// A window that may be captured: its window-server number and its frame in points (top-left
// origin, as the window list gives bounds).
struct SCWindow {
    cg::CGWindowID windowID = 0;
    cf::Rect frame{};
    friend bool operator==(const SCWindow&, const SCWindow&) = default;
};

struct SCShareableContent {
    std::vector<SCWindow> windows{};
    friend bool operator==(const SCShareableContent&, const SCShareableContent&) = default;
};

// Why a listing or a capture failed: the service's description of the error.
struct SCError {
    std::string description{};
    friend bool operator==(const SCError&, const SCError&) = default;
};

// What to capture: one window alone, wherever it is (initWithDesktopIndependentWindow:).
struct SCContentFilter {
    SCWindow desktopIndependentWindow{};
    friend bool operator==(const SCContentFilter&, const SCContentFilter&) = default;
};

// The picture wanted: its size in pixels, and whether the pointer and the window's shadow are in
// it.
struct SCStreamConfiguration {
    int width = 0;
    int height = 0;
    bool showsCursor = true;
    bool ignoreShadowsSingleWindow = false;
    friend bool operator==(const SCStreamConfiguration&, const SCStreamConfiguration&) = default;
};

using ShareableContentResult = std::variant<SCShareableContent, SCError>;
using CaptureResult = std::variant<std::shared_ptr<const cg::CGImage>, SCError>;

// The screen-capture service (SCShareableContent and SCScreenshotManager). Both calls return at
// once and call their completion exactly once, on a thread of the service's own. Whether the
// process may capture at all is the permissions service's preflight.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // SCShareableContent.getExcludingDesktopWindows(_:onScreenWindowsOnly:completionHandler:).
    virtual void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                     std::function<void(ShareableContentResult)> completion) = 0;
    // SCScreenshotManager.captureImage(contentFilter:configuration:completionHandler:).
    virtual void captureImage(const SCContentFilter& filter,
                              const SCStreamConfiguration& configuration,
                              std::function<void(CaptureResult)> completion) = 0;
};

} // namespace ferrow::platform::screencapture
