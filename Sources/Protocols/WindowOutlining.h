#pragma once

#include "Models/WindowOutline.h"

namespace ferrow {

// Draws one outline around a window at a time.
class WindowOutlining {
public:
    virtual ~WindowOutlining() = default;
    // Replaces any outline on screen.
    virtual void show(const WindowOutline& outline) = 0;
    virtual void hide() = 0;
};

} // namespace ferrow
