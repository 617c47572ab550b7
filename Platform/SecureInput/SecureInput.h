#pragma once

namespace ferrow::platform::secureinput {

// Secure keyboard entry: while some application has it on (a password field, a terminal that
// asks for it), keyboard event taps see no key presses or releases, only modifier changes.
class SecureInput {
public:
    virtual ~SecureInput() = default;
    // IsSecureEventInputEnabled.
    virtual bool isSecureEventInputEnabled() const = 0;
};

} // namespace ferrow::platform::secureinput
