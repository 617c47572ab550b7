#pragma once

#include "Models/WindowOutline.h"

#include <QRect>

namespace ferrow::testing {

// An outline around a window's frame, as the planner makes one for a plain window.
inline WindowOutline outlineAround(QRect frame, WindowOutline::Timing timing) {
    WindowOutline outline;
    outline.frame = {double(frame.x()), double(frame.y()), double(frame.width()),
                     double(frame.height())};
    outline.cornerRadius = 10;
    outline.lineWidth = 2;
    outline.glowRadius = 12;
    outline.timing = timing;
    return outline;
}

} // namespace ferrow::testing
