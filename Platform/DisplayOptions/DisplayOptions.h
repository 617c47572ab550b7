#pragma once

namespace ferrow::platform::displayoptions {

// The user's display accessibility choices, as the shared workspace reports them at this moment.
class DisplayOptions {
public:
    virtual ~DisplayOptions() = default;
    // NSWorkspace.accessibilityDisplayShouldReduceMotion.
    virtual bool accessibilityDisplayShouldReduceMotion() const = 0;
    // NSWorkspace.accessibilityDisplayShouldIncreaseContrast.
    virtual bool accessibilityDisplayShouldIncreaseContrast() const = 0;
};

} // namespace ferrow::platform::displayoptions
