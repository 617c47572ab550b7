/*
 * Converts track positions and typed numbers into slider values, and values back into track
 * positions. A drag becomes a share of the track, then a value in the range, and is then snapped
 * and clamped.
 */
#include "Helpers/Palem/PalemSliderScale.h"

#include <algorithm>
#include <cmath>

namespace palem {
namespace {

// NaN at either side falls to the lower bound; std::clamp would hand a NaN straight back.
double between(double value, double lower, double upper) {
    if (std::isnan(value))
        return lower;
    return std::max(lower, std::min(value, upper));
}

} // namespace

PalemSliderScale::PalemSliderScale(double lower, double upper, double step)
    : lower_(lower), upper_(upper < lower ? lower : upper), step_(step),
      snaps_(std::isfinite(step) && step > 0) {}

double PalemSliderScale::snapped(double value) const {
    if (!snaps_)
        return value;
    const double steps = value / step_;
    // A tiny step can overflow the quotient to infinity.
    if (!std::isfinite(steps))
        return value;
    return std::round(steps) * step_;
}

double PalemSliderScale::clamped(double value) const {
    return between(value, lower_, upper_);
}

double PalemSliderScale::dragged(double x, double width) const {
    const double t = width > 0 ? between(x / width, 0, 1) : 0;
    // Clamping follows snapping: from 0 to 10 with step 4, the far end snaps to 12 and returns to
    // 10.
    return accepted(lower_ + (upper_ - lower_) * t);
}

double PalemSliderScale::fraction(double value) const {
    const double span = upper_ - lower_;
    // Written as a negation so that a NaN span also gives 0.
    if (!(span > 0))
        return 0;
    const double f = (value - lower_) / span;
    return between(f, 0, 1);
}

} // namespace palem
