#pragma once

#include "Models/Identifiers.h"
#include "ScreenCapture/Image.h"

#include <functional>
#include <memory>

namespace ferrow {

// The largest picture wanted, in pixels; both finite and positive.
struct PixelSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

using Thumbnail = std::shared_ptr<const platform::cg::CGImage>;

// Takes a still picture of one window, scaled to fit the wanted size.
class ThumbnailProviding {
public:
    virtual ~ThumbnailProviding() = default;
    // Returns at once; the completion is called exactly once, on a background thread, with the
    // picture or with nothing when there is none to be had.
    virtual void thumbnail(WindowNumber window, PixelSize maxPixelSize,
                           std::function<void(Thumbnail)> completion) = 0;
};

} // namespace ferrow
