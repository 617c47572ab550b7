/*
 * Holds the handle of one child process that runs this same executable in guard mode, and starts,
 * queries and ends it. The public methods take the lock and then ask runs(), so a guard that has
 * exited by itself counts as absent and the next start() launches a new one.
 */
#include "Helpers/System/ProcessSwitcherGuard.h"

#include "Foundation/Log.h"

#include <string>
#include <variant>

namespace ferrow {

namespace process = platform::process;

bool ProcessSwitcherGuard::start() {
    std::lock_guard lock(lock_);
    if (runs())
        return true;
    auto executable = processes_.ownExecutablePath();
    if (!executable)
        return false;
    process::LaunchRequest request{
        .executable = std::move(*executable),
        .arguments = {"--guard", std::to_string(processes_.ownProcessIdentifier())},
        .ownSession = true,
    };
    auto result = processes_.launch(request);
    if (auto* error = std::get_if<process::ProcessError>(&result)) {
        platform::Log("com.ferrow.app", "Takeover")
            .error("The guard could not be started: " + error->description);
        return false;
    }
    // Replaces the handle of an ended guard, if one was still held.
    process_ = std::move(std::get<process::LaunchedProcess>(result).process);
    return true;
}

bool ProcessSwitcherGuard::isRunning() const {
    std::lock_guard lock(lock_);
    return runs();
}

void ProcessSwitcherGuard::stop() {
    std::lock_guard lock(lock_);
    if (runs())
        process_->terminate();
    process_.reset();
}

std::optional<std::int32_t> ProcessSwitcherGuard::processIdentifier() const {
    std::lock_guard lock(lock_);
    if (!runs())
        return std::nullopt;
    return process_->processIdentifier();
}

// Call with lock_ held: the mutex is not recursive, so locking here would deadlock the callers.
bool ProcessSwitcherGuard::runs() const {
    return process_ && process_->isRunning();
}

} // namespace ferrow
