#pragma once

#include "Helpers/System/PrivateAPI.h"

#include <cstdint>

namespace ferrow {

// The exit status of a guard asked to watch an id that names no single process.
inline constexpr int guardModeRefused = 64;

// What the executable does when started with "--guard" and a process id: waits until that
// process has ended, then switches the system switcher's hot keys back on, Command-Tab first,
// when the private setter exists, and answers the exit status 0. An id at or below 0 is refused
// at once (guardModeRefused) without touching the hot keys: nothing it names can be waited for.
// A termination signal ends the guard on its default action, leaving the hot keys as they are.
int runGuardMode(std::int32_t guardedPID, const PrivateAPI& api);

} // namespace ferrow
