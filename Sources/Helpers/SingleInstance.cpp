#include "Helpers/SingleInstance.h"

#include "Helpers/DataDirectory.h"

#include <cstdio>
#include <cstdlib>

namespace ferrow {

std::unique_ptr<InstanceLock> stopIfAlreadyRunning() {
    auto lock = std::make_unique<InstanceLock>(makeDataDirectory() / "instance.lock");
    if (lock->acquire())
        return lock;
    lock.reset();
    static constexpr char message[] = "Ferrow is already running.\n";
    std::fwrite(message, 1, sizeof message - 1, stderr);
    std::exit(0);
}

} // namespace ferrow
