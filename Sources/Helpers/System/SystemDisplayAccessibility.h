#pragma once

#include "DisplayOptions/DisplayOptions.h"
#include "Protocols/SystemStateReading.h"

namespace ferrow {

// The workspace's display options, read afresh on every call: the user may change them at any
// time.
class SystemDisplayAccessibility final : public DisplayAccessibilityReading {
public:
    explicit SystemDisplayAccessibility(const platform::displayoptions::DisplayOptions& options)
        : options_(options) {}

    bool reduceMotion() const override;
    bool increaseContrast() const override;

private:
    const platform::displayoptions::DisplayOptions& options_;
};

} // namespace ferrow
