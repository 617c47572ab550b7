#pragma once

#include "Process/Processes.h"

#include <filesystem>

namespace ferrow::platform::process {

// The processes of this system, started with posix_spawn.
class SystemProcesses final : public Processes {
public:
    // `executableLink` names this process's executable as the kernel links it.
    explicit SystemProcesses(std::filesystem::path executableLink = "/proc/self/exe");

    std::optional<std::filesystem::path> ownExecutablePath() const override;
    std::int32_t ownProcessIdentifier() const override;
    LaunchResult launch(const LaunchRequest& request) override;

private:
    std::filesystem::path executableLink_;
};

} // namespace ferrow::platform::process
