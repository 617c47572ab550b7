/*
 * Passes the secure input question straight to the platform object it holds.
 */
#include "Helpers/System/SystemSecureInput.h"

namespace ferrow {

bool SystemSecureInput::isSecureInputEnabled() const {
    return secureInput_.isSecureEventInputEnabled();
}

} // namespace ferrow
