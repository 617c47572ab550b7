#pragma once

#include "Models/WindowServerSnapshot.h"

namespace ferrow {

// What the window server knows about all windows at once; cannot fail.
class WindowListing {
public:
    virtual ~WindowListing() = default;
    virtual WindowServerSnapshot snapshot() const = 0;
};

} // namespace ferrow
