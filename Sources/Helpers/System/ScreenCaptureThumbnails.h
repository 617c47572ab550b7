#pragma once

#include "Foundation/Clock.h"
#include "Protocols/ThumbnailProviding.h"

#include <chrono>
#include <memory>

namespace ferrow::platform::permissions {
class Permissions;
}
namespace ferrow::platform::screencapture {
class ScreenCapture;
}

namespace ferrow {

// Pictures of windows taken with the screen-capture service, at the size they are shown. It never
// asks for the screen-recording permission: without it every picture is none. One list of the
// shareable windows serves the requests of the next two seconds, and the requests that came
// while it was asked for, so that a panel full of previews costs one listing. Captures run in
// parallel, as many as the service takes at once.
class ScreenCaptureThumbnails final : public ThumbnailProviding {
public:
    static constexpr platform::Duration listingLifetime = std::chrono::seconds(2);

    // The services and the clock (a monotonic one) must outlive this object. Requests still
    // under way when it goes complete with none rather than reach the services again.
    ScreenCaptureThumbnails(platform::permissions::Permissions& permissions,
                            platform::screencapture::ScreenCapture& screenCapture,
                            const platform::Clock& clock);
    ~ScreenCaptureThumbnails() override;
    ScreenCaptureThumbnails(const ScreenCaptureThumbnails&) = delete;
    ScreenCaptureThumbnails& operator=(const ScreenCaptureThumbnails&) = delete;

    // Any thread. The completion runs on this object's own queue: it should be quick, and must not
    // wait for the thread that destroys this object, which waits for the queue.
    void thumbnail(WindowNumber window, PixelSize maxPixelSize,
                   std::function<void(Thumbnail)> completion) override;

private:
    class Actor;
    std::shared_ptr<Actor> actor_;
};

} // namespace ferrow
