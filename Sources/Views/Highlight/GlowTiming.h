#pragma once

#include "Models/WindowOutline.h"

#include <optional>

namespace ferrow {

// The outline's opacity over the seconds since its show, and when a flash is over.
class GlowTiming {
public:
    explicit GlowTiming(const WindowOutline::Timing& timing);

    double opacity(double elapsed) const;
    // Nothing changes from then on.
    double settlesAt() const;
    // Only a flash ends; the window goes at its end.
    std::optional<double> end() const;

private:
    bool flash_;
    double fadeIn_;
    double hold_ = 0;
    double fadeOut_ = 0;
};

} // namespace ferrow
