#pragma once

#include "SecureInput/SecureInput.h"

namespace ferrow::platform::simulated {

class SimulatedKeyboard;

// Secure input is the keyboard's: while it is on, taps see no key presses or releases.
class SimulatedSecureInput final : public secureinput::SecureInput {
public:
    explicit SimulatedSecureInput(const SimulatedKeyboard& keyboard) : keyboard_(keyboard) {}
    bool isSecureEventInputEnabled() const override;

private:
    const SimulatedKeyboard& keyboard_;
};

} // namespace ferrow::platform::simulated
