#include "Helpers/System/ScreenCaptureThumbnails.h"

#include "Foundation/DispatchQueue.h"
#include "Permissions/Permissions.h"
#include "ScreenCapture/ScreenCapture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ferrow {

namespace sc = platform::screencapture;

namespace {

using Completion = std::function<void(Thumbnail)>;
using Found = std::function<void(std::optional<sc::SCWindow>)>;

bool isWantedSide(double side) {
    return std::isfinite(side) && side > 0;
}

// Cut towards zero and at least one pixel; kept within an int so that no size can overflow.
int pixels(double side) {
    constexpr int largest = std::numeric_limits<int>::max();
    if (!(side >= 1))
        return 1;
    if (side >= static_cast<double>(largest))
        return largest;
    return static_cast<int>(side);
}

} // namespace

// The cache and the steps of a request, run one job at a time on `queue`. The services' answers
// come back on their own threads and hop onto the queue, so that another request may run while
// one waits. Held by every callback in flight, so that it outlives the object that made it.
class ScreenCaptureThumbnails::Actor : public std::enable_shared_from_this<Actor> {
public:
    Actor(platform::permissions::Permissions& permissions, sc::ScreenCapture& screenCapture,
          const platform::Clock& clock)
        : permissions_(permissions), screenCapture_(screenCapture), clock_(clock) {}

    // The last owner may be a job of the actor's own queue, which cannot join its own thread.
    static std::shared_ptr<Actor> make(platform::permissions::Permissions& permissions,
                                       sc::ScreenCapture& screenCapture,
                                       const platform::Clock& clock) {
        return std::shared_ptr<Actor>(
            new Actor(permissions, screenCapture, clock), [](Actor* actor) {
                if (!actor->queue.isCurrent()) {
                    delete actor;
                    return;
                }
                platform::DispatchQueue::global(platform::QualityOfService::utility).async([actor] {
                    delete actor;
                });
            });
    }

    void request(WindowNumber number, PixelSize wanted, Completion completion) {
        if (closed || !isWantedSide(wanted.width) || !isWantedSide(wanted.height) ||
            !permissions_.preflightScreenCaptureAccess())
            return completion(nullptr);
        capturable(number, [self = shared_from_this(), wanted,
                            completion](std::optional<sc::SCWindow> window) {
            if (!window)
                return completion(nullptr);
            self->capture(*window, wanted, completion);
        });
    }

    // Set by the owner as it goes; from then on no job calls a service.
    std::atomic<bool> closed = false;

private:
    void capturable(WindowNumber number, Found found) {
        const auto now = clock_.now();
        // A number missing from a young list is listed again: the window may have just opened.
        if (listedAt_ && now - *listedAt_ < listingLifetime)
            if (auto cached = windows_.find(number); cached != windows_.end())
                return found(cached->second);
        // The requests of one panel come together: one listing serves all that wait for it.
        awaiting_.emplace_back(number, std::move(found));
        if (listing_)
            return;
        listing_ = true;
        auto listed = [self = shared_from_this(), now](sc::ShareableContentResult result) {
            self->queue.async(
                [self, now, result = std::move(result)] { self->listed(now, result); });
        };
        screenCapture_.getShareableContent(/*excludingDesktopWindows=*/true,
                                           /*onScreenWindowsOnly=*/false, std::move(listed));
    }

    void listed(platform::Instant askedAt, const sc::ShareableContentResult& result) {
        listing_ = false;
        const auto awaiting = std::exchange(awaiting_, {});
        auto content = std::get_if<sc::SCShareableContent>(&result);
        if (content) {
            windows_.clear();
            for (const auto& window : content->windows)
                windows_.emplace(window.windowID, window); // the first of a repeated id stays
            listedAt_ = askedAt;
        }
        for (const auto& [number, found] : awaiting) {
            auto window = content ? windows_.find(number) : windows_.end();
            found(window == windows_.end() ? std::nullopt : std::optional(window->second));
        }
    }

    void capture(const sc::SCWindow& window, PixelSize wanted, const Completion& completion) {
        const auto& frame = window.frame.size;
        if (closed || !(frame.width > 1) || !(frame.height > 1))
            return completion(nullptr);
        // Fits inside the wanted size with the window's proportions, so nothing is resized later.
        const double scale = std::min(wanted.width / frame.width, wanted.height / frame.height);
        const sc::SCStreamConfiguration configuration{.width = pixels(frame.width * scale),
                                                      .height = pixels(frame.height * scale),
                                                      .showsCursor = false,
                                                      .ignoreShadowsSingleWindow = true};
        auto captured = [self = shared_from_this(), completion](sc::CaptureResult result) {
            self->queue.async([completion, result = std::move(result)] {
                auto image = std::get_if<Thumbnail>(&result);
                completion(image ? *image : nullptr);
            });
        };
        screenCapture_.captureImage({window}, configuration, std::move(captured));
    }

    platform::permissions::Permissions& permissions_;
    sc::ScreenCapture& screenCapture_;
    const platform::Clock& clock_;
    std::unordered_map<WindowNumber, sc::SCWindow> windows_;
    std::optional<platform::Instant> listedAt_;
    // A listing has been asked for and has not answered; these requests wait for it.
    bool listing_ = false;
    std::vector<std::pair<WindowNumber, Found>> awaiting_;

public:
    // Last, so that its thread has stopped before the cache goes.
    platform::SerialDispatchQueue queue{"com.ferrow.thumbnails"};
};

ScreenCaptureThumbnails::ScreenCaptureThumbnails(platform::permissions::Permissions& permissions,
                                                 sc::ScreenCapture& screenCapture,
                                                 const platform::Clock& clock)
    : actor_(Actor::make(permissions, screenCapture, clock)) {}

ScreenCaptureThumbnails::~ScreenCaptureThumbnails() {
    actor_->closed = true;
    // A job may be calling a service right now; the services may go once this returns.
    if (!actor_->queue.isCurrent())
        actor_->queue.sync([] {});
}

void ScreenCaptureThumbnails::thumbnail(WindowNumber window, PixelSize maxPixelSize,
                                        std::function<void(Thumbnail)> completion) {
    if (!completion)
        return;
    actor_->queue.async([actor = actor_, window, maxPixelSize, completion = std::move(completion)] {
        actor->request(window, maxPixelSize, completion);
    });
}

} // namespace ferrow
