#pragma once

#include "Helpers/InstanceLock.h"

#include <chrono>
#include <memory>

namespace ferrow {

// How long a second launch waits for the running instance to take its request.
inline constexpr std::chrono::milliseconds reopenAnswerBound{800};

// At launch, before any service is built: takes the lock in the data directory and hands it
// back to be kept for the life of the process. When another instance holds it, hands that one
// the launch's request (a reopen, or the settings with --open-settings) and ends the process
// with status 0; when no instance takes the request within reopenAnswerBound, writes "Ferrow is
// already running." to standard error first.
std::unique_ptr<InstanceLock> stopIfAlreadyRunning();

} // namespace ferrow
