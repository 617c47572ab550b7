/*
 * Waits out the guarded process before touching the switcher; the reverse order would re-enable
 * the hot keys while it still runs.
 */
#include "Helpers/GuardMode.h"

#include "Helpers/System/SwitcherGuardProcess.h"
#include "Helpers/System/SystemNativeSwitcher.h"

namespace ferrow {

int runGuardMode(std::int32_t guardedPID, const PrivateAPI& api) {
    if (guardedPID <= 0)
        return guardModeRefused;
    SwitcherGuardProcess::waitForExit(guardedPID);
    SystemNativeSwitcher(api).setNativeSwitcherEnabled(true);
    return 0;
}

} // namespace ferrow
