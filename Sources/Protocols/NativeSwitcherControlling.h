#pragma once

namespace ferrow {

// The system's own application switcher (its Command-Tab hot keys).
class NativeSwitcherControlling {
public:
    virtual ~NativeSwitcherControlling() = default;
    virtual bool canControl() const = 0;
    virtual bool isNativeSwitcherEnabled() const = 0;
    virtual void setNativeSwitcherEnabled(bool enabled) = 0;
};

} // namespace ferrow
