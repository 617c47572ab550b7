#include "Process/SpawnedProcess.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace ferrow::platform::process {

SpawnedProcess::~SpawnedProcess() {
    reap(WNOHANG);
    if (reaped_)
        return;
    try {
        std::thread([pid = pid_] {
            while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the process stays a zombie until this one ends: no worse than that.
    }
}

bool SpawnedProcess::isRunning() {
    reap(WNOHANG);
    return !reaped_;
}

void SpawnedProcess::terminate() {
    // Until it is reaped the id stays this child's, even when it has already ended.
    if (!reaped_)
        ::kill(pid_, SIGTERM);
}

std::optional<int> SpawnedProcess::waitUntilExit() {
    reap(0);
    return status_;
}

void SpawnedProcess::reap(int options) {
    if (reaped_)
        return;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &status, options);
    } while (result == -1 && errno == EINTR);
    if (result == pid_) {
        reaped_ = true;
        status_ = status;
    } else if (result == -1) {
        // ECHILD: another waiter took it; it has ended all the same.
        reaped_ = true;
    }
}

} // namespace ferrow::platform::process
