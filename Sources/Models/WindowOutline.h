#pragma once

#include "Models/Rect.h"
#include "Models/SettingsEnums.h"

#include <variant>

namespace ferrow {

// How one outline around a window looks and comes on screen; durations in seconds.
struct WindowOutline {
    // Fades in over `fadeIn` (at once when zero) and stays until hidden or replaced.
    struct Appear {
        double fadeIn = 0;
        friend bool operator==(const Appear&, const Appear&) = default;
    };
    // Fades in, holds, fades out, then goes away unless a newer outline came meanwhile.
    struct Flash {
        double fadeIn = 0;
        double hold = 0;
        double fadeOut = 0;
        friend bool operator==(const Flash&, const Flash&) = default;
    };
    using Timing = std::variant<Appear, Flash>;

    Rect frame;
    double cornerRadius = 0;
    HighlightColor color = HighlightColor::accent;
    double lineWidth = 0;
    double glowRadius = 0; // 0: no glow
    Timing timing = Appear{};
    friend bool operator==(const WindowOutline&, const WindowOutline&) = default;
};

} // namespace ferrow
