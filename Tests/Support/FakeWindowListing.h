#pragma once

#include "Protocols/WindowListing.h"

namespace ferrow::testing {

// Lists what the test put in `current` and counts the listings taken.
class FakeWindowListing final : public WindowListing {
public:
    WindowServerSnapshot current;
    mutable int snapshots = 0;

    WindowServerSnapshot snapshot() const override {
        ++snapshots;
        return current;
    }
};

} // namespace ferrow::testing
