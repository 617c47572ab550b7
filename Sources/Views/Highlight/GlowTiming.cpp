/*
 * Turns the timing of an outline into an opacity for any number of seconds since its show. An
 * appearance eases in and stays at 1; a flash eases in, holds, eases out and stays at 0. It holds
 * no clock and no progress, so the caller may ask for any moment in any order.
 */
#include "Views/Highlight/GlowTiming.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace ferrow {
namespace {

// Durations come from settings and planning; a negative or NaN one lasts no time.
double duration(double seconds) {
    // Infinity becomes zero as well, so an endless hold is no hold at all.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

QEasingCurve bezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

// The system's standard ease-out and ease-in curves.
double easeOut(double progress) {
    static const QEasingCurve curve = bezier(QPointF(0, 0), QPointF(0.58, 1));
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}
double easeIn(double progress) {
    static const QEasingCurve curve = bezier(QPointF(0.42, 0), QPointF(1, 1));
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

} // namespace

GlowTiming::GlowTiming(const WindowOutline::Timing& timing)
    : flash_(std::holds_alternative<WindowOutline::Flash>(timing)) {
    if (const auto* flash = std::get_if<WindowOutline::Flash>(&timing)) {
        fadeIn_ = duration(flash->fadeIn);
        hold_ = duration(flash->hold);
        fadeOut_ = duration(flash->fadeOut);
    } else {
        // Hold and fade-out keep their zero defaults, so settlesAt is the end of the fade-in.
        fadeIn_ = duration(std::get<WindowOutline::Appear>(timing).fadeIn);
    }
}

double GlowTiming::opacity(double elapsed) const {
    // Comparing first keeps a fade-in of zero from being divided by.
    if (!flash_)
        return elapsed >= fadeIn_ ? 1 : easeOut(elapsed / fadeIn_);
    // Tested first, so a flash whose durations are all zero is never visible.
    if (elapsed >= settlesAt())
        return 0;
    if (elapsed < fadeIn_)
        return easeOut(elapsed / fadeIn_);
    if (elapsed < fadeIn_ + hold_)
        return 1;
    // Reached only when the fade-out is longer than zero. With 0.2 in, 0.5 hold and 0.3 out, 0.85
    // seconds gives (0.85 - 0.7) / 0.3, halfway through the ease-in curve; that starts slowly, so
    // the opacity is still above one half.
    return 1 - easeIn((elapsed - fadeIn_ - hold_) / fadeOut_);
}

double GlowTiming::settlesAt() const {
    return fadeIn_ + hold_ + fadeOut_;
}

std::optional<double> GlowTiming::end() const {
    if (!flash_)
        return std::nullopt;
    return settlesAt();
}

} // namespace ferrow
