#pragma once

#include "Process/ExitWatch.h"

#include <cstdint>

// The guard's side: waiting for the guarded application to end.
namespace ferrow::SwitcherGuardProcess {

// Blocks the calling thread until the process with this id has ended, whatever ended it;
// returns at once when it already has. Without process descriptors it asks every 200 ms.
void waitForExit(std::int32_t pid, const platform::process::ExitWatch& watch = {});

} // namespace ferrow::SwitcherGuardProcess
