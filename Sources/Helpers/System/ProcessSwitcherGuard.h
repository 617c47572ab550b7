#pragma once

#include "Process/ChildProcess.h"
#include "Process/Processes.h"
#include "Protocols/SwitcherGuarding.h"

#include <memory>
#include <mutex>
#include <optional>

namespace ferrow {

// Starts this application's own executable in guard mode ("--guard" and this process's id),
// which switches the system switcher back on once this process has ended, however it ends. The
// guard outlives this process and keeps running until then or until stopped. Its operations are
// serialised; the processes service must outlive it.
class ProcessSwitcherGuard final : public SwitcherGuarding {
public:
    explicit ProcessSwitcherGuard(platform::process::Processes& processes)
        : processes_(processes) {}

    bool start() override;
    bool isRunning() const override;
    // Terminates a running guard, which then leaves the hot keys as they are.
    void stop() override;

    // The running guard's process id.
    std::optional<std::int32_t> processIdentifier() const;

private:
    bool runs() const;

    platform::process::Processes& processes_;
    mutable std::mutex lock_;
    std::unique_ptr<platform::process::ChildProcess> process_;
};

} // namespace ferrow
