/*
 * Reports secure input as on or off, as the test last set it.
 */
#pragma once

#include "Protocols/SystemStateReading.h"

namespace ferrow::testing {

class FakeSecureInput final : public SecureInputChecking {
public:
    bool enabled = false;
    bool isSecureInputEnabled() const override { return enabled; }
};

} // namespace ferrow::testing
