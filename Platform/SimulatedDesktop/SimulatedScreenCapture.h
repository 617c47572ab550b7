#pragma once

#include "Foundation/Clock.h"
#include "ScreenCapture/ScreenCapture.h"
#include "SimulatedDesktop/Scene.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// The screen-capture service of the simulated desktop. The shareable windows are the scene's
// (higher layers first, then front to back), each with its frame; a capture is the configured
// size filled with the window's colour. Each answer is made from the model as it is when asked
// and goes to its completion on a global queue, with no lock held.
class SimulatedScreenCapture final : public screencapture::ScreenCapture {
public:
    struct Listing {
        bool excludingDesktopWindows = false;
        bool onScreenWindowsOnly = false;
        friend bool operator==(const Listing&, const Listing&) = default;
    };
    struct Capture {
        screencapture::SCContentFilter filter{};
        screencapture::SCStreamConfiguration configuration{};
        friend bool operator==(const Capture&, const Capture&) = default;
    };

    // Larger pictures fail, as the real service refuses sizes beyond its limit.
    static constexpr int maximumSide = 16384;

    explicit SimulatedScreenCapture(SimulatedDesktop& desktop) : desktop_(desktop) {}

    void getShareableContent(
        bool excludingDesktopWindows, bool onScreenWindowsOnly,
        std::function<void(screencapture::ShareableContentResult)> completion) override;
    void captureImage(const screencapture::SCContentFilter& filter,
                      const screencapture::SCStreamConfiguration& configuration,
                      std::function<void(screencapture::CaptureResult)> completion) override;

    // The colour a window's pictures are filled with: its own, else one made from its number.
    static std::uint32_t colourOf(const Window& window);

    // Faults: every listing fails with the error while one is set; captures of these windows
    // fail. A window that is no longer in the scene cannot be captured either.
    void setListingError(std::optional<screencapture::SCError> error);
    void setCaptureFails(std::set<WindowNumber> windows);

    // A service that answers late: while held, answers wait until they are released, in the
    // order they were made.
    void holdAnswers();
    void releaseAnswers();
    // Waits (on the real clock) until at least `count` answers are held; false on time-out.
    bool waitForHeldAnswers(std::size_t count, Duration timeout);

    // What was asked, in order.
    std::vector<Listing> listings() const;
    std::vector<Capture> captures() const;

private:
    using Answer = std::function<void()>;
    void deliver(Answer answer);

    SimulatedDesktop& desktop_;
    mutable std::mutex mutex_;
    std::condition_variable heldChanged_;
    std::optional<screencapture::SCError> listingError_;
    std::set<WindowNumber> captureFails_;
    bool holding_ = false;
    std::vector<Answer> held_;
    std::vector<Listing> listings_;
    std::vector<Capture> captures_;
};

} // namespace ferrow::platform::simulated
