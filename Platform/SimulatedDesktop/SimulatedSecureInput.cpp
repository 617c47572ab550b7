/*
 * Passes the question on to the keyboard each time and keeps no state.
 */
#include "SimulatedDesktop/SimulatedSecureInput.h"

#include "SimulatedDesktop/SimulatedKeyboard.h"

namespace ferrow::platform::simulated {

bool SimulatedSecureInput::isSecureEventInputEnabled() const {
    return keyboard_.isSecureInput();
}

} // namespace ferrow::platform::simulated
