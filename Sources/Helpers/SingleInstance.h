#pragma once

#include "Helpers/InstanceLock.h"

#include <memory>

namespace ferrow {

// At launch, before any service is built: takes the lock in the data directory and hands it
// back to be kept for the life of the process. When another instance holds it, writes
// "Ferrow is already running." to standard error and ends the process with status 0.
std::unique_ptr<InstanceLock> stopIfAlreadyRunning();

} // namespace ferrow
