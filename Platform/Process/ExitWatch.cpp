#include "Process/ExitWatch.h"

#include "Process/FileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace ferrow::platform::process {

namespace {

void pollWhileItExists(std::int32_t pid, std::chrono::milliseconds interval) {
    while (::kill(pid, 0) == 0)
        std::this_thread::sleep_for(interval);
}

} // namespace

int ExitWatch::openPidfd(std::int32_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void waitForExit(std::int32_t pid, const ExitWatch& watch) {
    if (pid <= 0)
        return;
    FileDescriptor descriptor(watch.openProcessDescriptor(pid));
    if (!descriptor) {
        // No such process: it has already ended. Any other failure says nothing about it.
        if (errno != ESRCH)
            pollWhileItExists(pid, watch.pollInterval);
        return;
    }
    pollfd entry{descriptor.get(), POLLIN, 0};
    // A signal handled on this thread interrupts the wait; any other failure ends it.
    while (::poll(&entry, 1, -1) == -1 && errno == EINTR) {
    }
}

} // namespace ferrow::platform::process
