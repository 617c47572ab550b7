#pragma once

#include <cstdint>
#include <optional>

namespace ferrow::platform::process {

// A process this one started. Dropping the handle does not stop the process; it is still
// reaped when it ends, so it never lingers as a zombie. One owner calls it at a time.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    virtual std::int32_t processIdentifier() const = 0;
    // False once the process has ended; an ended process is reaped here, and from then on its
    // id, which the system may give to another process, is never signalled.
    virtual bool isRunning() = 0;
    // Sends the termination request (SIGTERM) unless the process is known to have ended.
    virtual void terminate() = 0;
    // Blocks until the process has ended: its status as waitpid reports it, or none when the
    // status was taken by another waiter.
    virtual std::optional<int> waitUntilExit() = 0;
};

} // namespace ferrow::platform::process
