#pragma once

#include "CoreFoundation/Geometry.h"

namespace ferrow::platform::pointer {

// The mouse pointer.
class Pointer {
public:
    virtual ~Pointer() = default;
    // NSEvent.mouseLocation, but in the coordinates of the screens' frames: global, with the
    // origin at the top-left corner of the main screen and y growing downward (the platform
    // puts the origin at the bottom left, y growing upward). A test of a frame's edges flips
    // with it: the platform's bottom edge, which belongs to a frame, is the frame's largest y
    // here, and its top edge, which does not, is the frame's origin.y.
    virtual cf::Point mouseLocation() const = 0;
};

} // namespace ferrow::platform::pointer
