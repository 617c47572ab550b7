/*
 * Keeps one overlay window and drives its opacity from a clock. A show places the window, records
 * when its fade began and, for a flash, when it must go; the frame timer then calls advance until
 * neither is pending. Each show or hide raises a generation number, by which a flash's end can
 * tell that something newer has replaced it.
 */
#include "Views/Highlight/GlowOverlay.h"

#include "Views/Highlight/GlowGeometry.h"
#include "Views/Highlight/GlowWindow.h"
#include "Views/Highlight/OverlayWindowSystem.h"

#include <chrono>

namespace ferrow {
namespace {

// About 60 steps a second. Opacity is computed from the clock, not by counting ticks, so a late
// tick makes the fade jump ahead rather than last longer.
constexpr auto frameInterval = std::chrono::milliseconds(16);

const platform::Clock& systemClock() {
    // Static because the overlay holds its clock by reference; a clock passed to the other
    // constructor must likewise outlive the overlay.
    static const platform::ContinuousClock clock;
    return clock;
}

double secondsBetween(platform::Instant from, platform::Instant to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

GlowOverlay::GlowOverlay() : GlowOverlay(systemClock(), &OverlayWindowSystem::isCompositing) {}

GlowOverlay::GlowOverlay(const platform::Clock& clock, CompositingCheck compositing)
    : clock_(clock), compositing_(std::move(compositing)) {
    frameTimer_.setTimerType(Qt::PreciseTimer);
    frameTimer_.setInterval(frameInterval);
    QObject::connect(&frameTimer_, &QTimer::timeout, [this] { advance(); });
}

// Defined here, where GlowWindow is complete, as the unique_ptr needs to delete it.
GlowOverlay::~GlowOverlay() = default;

QWidget* GlowOverlay::window() const {
    return window_.get();
}

void GlowOverlay::show(const WindowOutline& outline) {
    // Raised before the early returns, so a show that cannot be drawn still cancels an older
    // flash's end.
    const std::int64_t generation = ++generation_;
    const std::optional<GlowGeometry> geometry = glowGeometry(outline);
    if (!geometry) {
        orderOut();
        return;
    }
    if (!window_)
        window_ = std::make_unique<GlowWindow>();
    // An empty check counts as compositing. The window refuses when its shape has no pixels, and
    // then nothing may stay on screen.
    if (!window_->present(*geometry, outline.color, !compositing_ || compositing_())) {
        orderOut();
        return;
    }

    const platform::Instant now = clock_.now();
    fade_ = Fade{GlowTiming(outline.timing), now};
    // A show that only appears leaves an older flash's end in place. If a flash of generation 1 is
    // followed by an appearance of generation 2, advance finds 1 against 2 when the time comes and
    // drops it without hiding.
    if (const std::optional<double> end = fade_->timing.end())
        flashEnd_ = FlashEnd{now + platform::seconds(*end), generation};
    // Set before the window is shown, so that it does not come up at the opacity of its last use.
    window_->setWindowOpacity(fade_->timing.opacity(0));
    if (fade_->timing.settlesAt() <= 0)
        fade_.reset();
    window_->show();
    // Above the window it outlines, below the switcher panel.
    OverlayWindowSystem::raiseOverlay(*window_);
    updateFrameTimer();
}

void GlowOverlay::hide() {
    ++generation_;
    orderOut();
}

void GlowOverlay::orderOut() {
    fade_.reset();
    if (window_) {
        window_->setWindowOpacity(0);
        window_->hide();
    }
    updateFrameTimer();
}

void GlowOverlay::advance() {
    const platform::Instant now = clock_.now();
    if (fade_ && window_)
        window_->setWindowOpacity(fade_->timing.opacity(secondsBetween(fade_->start, now)));
    if (flashEnd_ && now >= flashEnd_->at) {
        const bool current = flashEnd_->generation == generation_;
        // Cleared before orderOut, whose timer update would otherwise still see a pending end and
        // keep ticking.
        flashEnd_.reset();
        if (current)
            orderOut();
    }
    // Comes after the opacity was set above, so the final value is applied before the fade is
    // dropped.
    if (fade_ && secondsBetween(fade_->start, now) >= fade_->timing.settlesAt())
        fade_.reset();
    updateFrameTimer();
}

void GlowOverlay::updateFrameTimer() {
    const bool moving = fade_ || flashEnd_;
    // Starting an active timer would restart its interval, and shows in quick succession could
    // keep putting off the next tick.
    if (moving && !frameTimer_.isActive())
        frameTimer_.start();
    else if (!moving)
        frameTimer_.stop();
}

} // namespace ferrow
