/*
 * Forwards the wait to the platform's process layer, adding nothing of its own.
 */
#include "Helpers/System/SwitcherGuardProcess.h"

namespace ferrow::SwitcherGuardProcess {

void waitForExit(std::int32_t pid, const platform::process::ExitWatch& watch) {
    platform::process::waitForExit(pid, watch);
}

} // namespace ferrow::SwitcherGuardProcess
