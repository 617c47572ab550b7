#pragma once

#include "Process/ChildProcess.h"

#include <sys/types.h>

namespace ferrow::platform::process {

// A child of this process, by its id.
class SpawnedProcess final : public ChildProcess {
public:
    explicit SpawnedProcess(pid_t pid) : pid_(pid) {}
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;
    // A process still running is reaped by a thread of its own once it ends.
    ~SpawnedProcess() override;

    std::int32_t processIdentifier() const override { return pid_; }
    bool isRunning() override;
    void terminate() override;
    std::optional<int> waitUntilExit() override;

private:
    // Reaps the process if it has ended, or waits for that with `options` 0.
    void reap(int options);

    pid_t pid_;
    bool reaped_ = false;
    std::optional<int> status_;
};

} // namespace ferrow::platform::process
