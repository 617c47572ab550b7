#pragma once

#include "Protocols/SystemStateReading.h"
#include "SecureInput/SecureInput.h"

namespace ferrow {

// Asks the platform afresh on every call.
class SystemSecureInput final : public SecureInputChecking {
public:
    explicit SystemSecureInput(const platform::secureinput::SecureInput& secureInput)
        : secureInput_(secureInput) {}

    bool isSecureInputEnabled() const override;

private:
    const platform::secureinput::SecureInput& secureInput_;
};

} // namespace ferrow
