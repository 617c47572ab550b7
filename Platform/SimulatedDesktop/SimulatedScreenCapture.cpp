/*
 * Turns listing and capture requests into finished results and hands them to their completions.
 * Each request reads the scene under the desktop's mutex, lets go of it, then records the request
 * and reads the set faults under this object's mutex. The result then goes to deliver, which
 * queues it or, after holdAnswers, keeps it until releaseAnswers. Changes to the scene or the
 * faults between asking and release therefore do not show in a held answer.
 */
#include "SimulatedDesktop/SimulatedScreenCapture.h"

#include "Foundation/DispatchQueue.h"
#include "SimulatedDesktop/SimulatedDesktop.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ferrow::platform::simulated {

namespace sc = screencapture;

// A colour of 0 means that none was set. For window number 1 the product is 0x9E3779B1, the shift
// by 8 leaves 0x9E3779, and the result is 0xFF9E3779.
std::uint32_t SimulatedScreenCapture::colourOf(const Window& window) {
    if (window.colour != 0)
        return window.colour;
    // Opaque, and spread over the colours so that neighbouring numbers look different.
    return 0xFF000000u | ((window.number * 2654435761u) >> 8);
}

void SimulatedScreenCapture::getShareableContent(
    bool excludingDesktopWindows, bool onScreenWindowsOnly,
    std::function<void(sc::ShareableContentResult)> completion) {
    sc::SCShareableContent content;
    {
        std::lock_guard lock(desktop_.mutex_);
        // The pointers lead into the scene, so sorting, filtering and copying all stay under the
        // desktop's lock.
        std::vector<const Window*> windows;
        for (const auto& window : desktop_.scene_.windows)
            windows.push_back(&window);
        // The sort has to be stable to keep the scene's front-to-back order within a layer:
        // windows on layers 0, 25, 0 come out as second, first, third.
        std::ranges::stable_sort(windows, std::ranges::greater(), &Window::layer);
        for (auto window : windows) {
            if (excludingDesktopWindows && window->layer < 0)
                continue;
            if (onScreenWindowsOnly && !desktop_.isOnScreen(*window))
                continue;
            content.windows.push_back({window->number, window->frame});
        }
    }
    std::optional<sc::SCError> error;
    {
        std::lock_guard lock(mutex_);
        listings_.push_back({excludingDesktopWindows, onScreenWindowsOnly});
        error = listingError_;
    }
    sc::ShareableContentResult result = std::move(content);
    // A set error replaces the finished listing; the request has been recorded all the same.
    if (error)
        result = *error;
    deliver(
        [completion = std::move(completion), result = std::move(result)] { completion(result); });
}

void SimulatedScreenCapture::captureImage(const sc::SCContentFilter& filter,
                                          const sc::SCStreamConfiguration& configuration,
                                          std::function<void(sc::CaptureResult)> completion) {
    const auto number = filter.desktopIndependentWindow.windowID;
    // Stays empty when the window is not in the scene, which the checks below report first.
    std::optional<std::uint32_t> colour;
    {
        std::lock_guard lock(desktop_.mutex_);
        if (auto window = desktop_.findWindow(number))
            colour = colourOf(*window);
    }
    bool fails = false;
    {
        std::lock_guard lock(mutex_);
        captures_.push_back({filter, configuration});
        fails = captureFails_.contains(number);
    }
    const int width = configuration.width;
    const int height = configuration.height;
    // This error stands only when the window exists, the size is valid and the capture was set to
    // fail. The order matters: a missing window is reported before a bad size, and a bad size
    // before a set failure. Sides from 1 up to and including maximumSide are valid.
    sc::CaptureResult result = sc::SCError{"The capture failed."};
    if (!colour)
        result = sc::SCError{"The window is not available."};
    else if (width < 1 || height < 1 || width > maximumSide || height > maximumSide)
        result = sc::SCError{"The configuration's size is not valid."};
    else if (!fails)
        result = std::make_shared<const cg::CGImage>(cg::CGImage{
            width, height,
            std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, *colour)});
    deliver(
        [completion = std::move(completion), result = std::move(result)] { completion(result); });
}

void SimulatedScreenCapture::deliver(Answer answer) {
    {
        std::lock_guard lock(mutex_);
        if (holding_) {
            held_.push_back(std::move(answer));
            heldChanged_.notify_all();
            return;
        }
    }
    DispatchQueue::global(QualityOfService::userInitiated).async(std::move(answer));
}

void SimulatedScreenCapture::setListingError(std::optional<sc::SCError> error) {
    std::lock_guard lock(mutex_);
    listingError_ = std::move(error);
}

// Replaces the whole set, so an empty one ends the failures.
void SimulatedScreenCapture::setCaptureFails(std::set<WindowNumber> windows) {
    std::lock_guard lock(mutex_);
    captureFails_ = std::move(windows);
}

void SimulatedScreenCapture::holdAnswers() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void SimulatedScreenCapture::releaseAnswers() {
    std::vector<Answer> answers;
    {
        // Ending the hold and taking the held answers happen under one lock, so an answer made
        // meanwhile is either in the list taken or goes straight to the queue; none is left
        // behind.
        std::lock_guard lock(mutex_);
        holding_ = false;
        answers.swap(held_);
    }
    // One job, so that the answers keep their order.
    DispatchQueue::global(QualityOfService::userInitiated).async([answers = std::move(answers)] {
        for (const auto& answer : answers)
            answer();
    });
}

bool SimulatedScreenCapture::waitForHeldAnswers(std::size_t count, Duration timeout) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so answers already held count. Released answers no
    // longer do.
    return heldChanged_.wait_for(lock, timeout, [&] { return held_.size() >= count; });
}

std::vector<SimulatedScreenCapture::Listing> SimulatedScreenCapture::listings() const {
    std::lock_guard lock(mutex_);
    return listings_;
}

std::vector<SimulatedScreenCapture::Capture> SimulatedScreenCapture::captures() const {
    std::lock_guard lock(mutex_);
    return captures_;
}

} // namespace ferrow::platform::simulated
