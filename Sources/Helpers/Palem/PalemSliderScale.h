#pragma once

namespace palem {

// The numbers of a slider: its range and snapping step, and how a position on the track and a
// typed number become a value. A range whose upper bound lies below the lower one is clamped to
// its lower bound; a step that is not a positive finite number snaps nothing, so values are only
// clamped to the range.
class PalemSliderScale {
public:
    PalemSliderScale(double lower, double upper, double step);

    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double step() const { return step_; }
    bool snaps() const { return snaps_; }

    // round(value / step) × step, halves away from zero: the steps count from zero, not from the
    // lower bound. A value too large to divide by the step is kept.
    double snapped(double value) const;
    // Within the range; not a number gives the lower bound.
    double clamped(double value) const;
    // A typed or dragged number as the slider takes it: snapped, then clamped.
    double accepted(double value) const { return clamped(snapped(value)); }
    // The value under a point `x` along a track `width` wide, x = 0 at its leading edge.
    double dragged(double x, double width) const;
    // Where a value sits along the track, 0 to 1, for drawing: a value outside the range draws at
    // its end, one that is not a number (or an empty range) at the start.
    double fraction(double value) const;

private:
    double lower_;
    double upper_;
    double step_;
    bool snaps_;
};

} // namespace palem
