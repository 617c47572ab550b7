#pragma once

#include "Helpers/System/PrivateAPI.h"
#include "Protocols/NativeSwitcherControlling.h"

namespace ferrow {

// The system switcher through its symbolic hot keys, read and set with the private window-server
// functions; without them it reads as on and cannot be switched. Holds no state of its own.
class SystemNativeSwitcher final : public NativeSwitcherControlling {
public:
    explicit SystemNativeSwitcher(const PrivateAPI& api) : api_(api) {}

    bool canControl() const override;
    bool isNativeSwitcherEnabled() const override;
    // Without the getter the setter is still called: the hot keys can be put back on.
    void setNativeSwitcherEnabled(bool enabled) override;

private:
    const PrivateAPI& api_;
};

} // namespace ferrow
