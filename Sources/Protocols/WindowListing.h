#pragma once

#include "Models/WindowServerSnapshot.h"

#include <memory>

namespace ferrow {

// What the window server knows about all windows at once; cannot fail.
class WindowListing {
public:
    virtual ~WindowListing() = default;
    virtual WindowServerSnapshot snapshot() const = 0;
    // The same, handed over without a copy: a listing that holds its snapshot may hand the same
    // one out again while nothing changed, and a reader that kept the last one can tell so at
    // once. The default wraps snapshot().
    virtual std::shared_ptr<const WindowServerSnapshot> sharedSnapshot() const {
        return std::make_shared<const WindowServerSnapshot>(snapshot());
    }
};

} // namespace ferrow
