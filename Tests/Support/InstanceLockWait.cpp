/*
 * Polls the lock file with non-blocking attempts to lock it: a refusal means another holder, and a
 * missing file counts as not held.
 */
#include "Tests/Support/InstanceLockWait.h"

#include "Tests/Support/XServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ferrow::testing {

bool waitForInstanceLock(const std::filesystem::path& dataFolder,
                         std::chrono::milliseconds timeLimit) {
    const auto lock = dataFolder / "instance.lock";
    return waitUntil(
        [&] {
            const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            // An attempt that succeeds takes the lock itself, until the close below.
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            return held;
        },
        timeLimit);
}

} // namespace ferrow::testing
