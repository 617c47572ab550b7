#pragma once

#include "Process/ChildProcess.h"
#include "Process/FileDescriptor.h"
#include "Process/ProcessError.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferrow::platform::process {

// Where a standard stream of a started process goes.
enum class Stdio { nullDevice, pipe };

struct LaunchRequest {
    std::filesystem::path executable;
    // Passed exactly as given, after the executable's path as the first argument.
    std::vector<std::string> arguments;
    Stdio standardInput = Stdio::nullDevice;
    Stdio standardOutput = Stdio::nullDevice;
    Stdio standardError = Stdio::nullDevice;
    // A session of its own: the terminal's interrupt and hang-up, which end the process group
    // that started it, do not reach it.
    bool ownSession = false;
    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

struct LaunchedProcess {
    std::unique_ptr<ChildProcess> process;
    // This process's ends of the pipes the request asked for; the others hold nothing.
    FileDescriptor standardInput;
    FileDescriptor standardOutput;
    FileDescriptor standardError;
};

using LaunchResult = std::variant<LaunchedProcess, ProcessError>;

// This process and the processes it starts. A started process gets this process's environment,
// only its three standard streams as open descriptors, the default action for every signal and
// an empty signal mask, whatever this process ignores or blocks.
class Processes {
public:
    virtual ~Processes() = default;
    // None when the system cannot tell.
    virtual std::optional<std::filesystem::path> ownExecutablePath() const = 0;
    virtual std::int32_t ownProcessIdentifier() const = 0;
    virtual LaunchResult launch(const LaunchRequest& request) = 0;
};

} // namespace ferrow::platform::process
