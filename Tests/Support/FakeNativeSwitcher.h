#pragma once

#include "Protocols/NativeSwitcherControlling.h"

#include <string>
#include <vector>

namespace ferrow::testing {

// The system switcher's on/off state; records each change as "native.on" or "native.off".
class FakeNativeSwitcher final : public NativeSwitcherControlling {
public:
    bool controllable = true;
    bool enabled = true;
    int sets = 0;
    std::vector<std::string>* journal = nullptr;

    bool canControl() const override { return controllable; }
    bool isNativeSwitcherEnabled() const override { return enabled; }
    void setNativeSwitcherEnabled(bool on) override {
        ++sets;
        enabled = on;
        if (journal)
            journal->push_back(on ? "native.on" : "native.off");
    }
};

} // namespace ferrow::testing
