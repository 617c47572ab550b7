/*
 * Decides at launch whether this process goes on or leaves its work to an instance that already
 * holds the lock. A caller gets a lock back only in the first case; otherwise the process ends
 * inside the call.
 */
#include "Helpers/SingleInstance.h"

#include "Foundation/Log.h"
#include "Helpers/DataDirectory.h"
#include "Helpers/LaunchArguments.h"
#include "Helpers/ReopenChannel.h"

#include <cstdio>
#include <cstdlib>

namespace ferrow {

std::unique_ptr<InstanceLock> stopIfAlreadyRunning() {
    const auto dataDirectory = makeDataDirectory();
    auto lock = std::make_unique<InstanceLock>(dataDirectory / "instance.lock");
    // Also true when the lock file could not be used, with descriptor -1: the launch then goes on
    // unguarded and logs it.
    if (lock->acquire()) {
        if (lock->descriptor() == -1)
            platform::Log("com.ferrow.app", "App")
                .error("Running without the instance lock: " + lock->url().string() +
                       " cannot be opened or locked");
        return lock;
    }
    // std::exit does not destroy local objects, so the lock object is released by hand first.
    lock.reset();
    if (sendReopenRequest(reopenSocket(dataDirectory),
                          ReopenRequest::from(LaunchArguments::current()), reopenAnswerBound))
        std::exit(0);
    static constexpr char message[] = "Ferrow is already running.\n";
    std::fwrite(message, 1, sizeof message - 1, stderr);
    std::exit(0);
}

} // namespace ferrow
