#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace ferrow::platform::process {

// How the exit watch learns that a process has ended.
struct ExitWatch {
    // pidfd_open(2): a descriptor that becomes readable when the process ends, or -1 with errno.
    static int openPidfd(std::int32_t pid);

    std::function<int(std::int32_t pid)> openProcessDescriptor = openPidfd;
    // Used when no process descriptor can be had (a kernel without pidfd_open, no descriptors
    // left): the process is asked after whether it still exists at this interval.
    std::chrono::milliseconds pollInterval{200};
};

// Blocks the calling thread until the process with this id has ended; returns at once when none
// exists. Any process may be watched, not only a child; a child that has ended but is not yet
// reaped counts as ended on the descriptor path and as running on the polling path. An id at or
// below 0 names a process group or every process, never one process: it returns at once.
void waitForExit(std::int32_t pid, const ExitWatch& watch = {});

} // namespace ferrow::platform::process
