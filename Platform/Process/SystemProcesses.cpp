#include "Process/SystemProcesses.h"

#include "Process/SpawnedProcess.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace ferrow::platform::process {

namespace {

// The spawn attributes and file actions, destroyed on every path out.
class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawnattr_init(&attributes);
        ::posix_spawn_file_actions_init(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
};

// Signals this process ignores stay ignored across exec, and the mask is inherited as it is:
// a child started from a process that ignores or blocks SIGTERM could not be terminated.
int resetSignals(posix_spawnattr_t& attributes, bool ownSession) {
    sigset_t all, none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    if (int error = ::posix_spawnattr_setsigdefault(&attributes, &all))
        return error;
    if (int error = ::posix_spawnattr_setsigmask(&attributes, &none))
        return error;
    return ::posix_spawnattr_setflags(&attributes, flags);
}

// Connects one standard stream; for a pipe, `ours` receives this process's end.
int connect(posix_spawn_file_actions_t& actions, int stream, Stdio stdio, FileDescriptor& ours,
            FileDescriptor& theirs) {
    if (stdio == Stdio::nullDevice)
        return ::posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                                  stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    // Both ends close on exec: the child's copy made by dup2 is the only one it keeps.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    const bool childReads = stream == STDIN_FILENO;
    ours.reset(fds[childReads ? 1 : 0]);
    theirs.reset(fds[childReads ? 0 : 1]);
    return ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), stream);
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

SystemProcesses::SystemProcesses(std::filesystem::path executableLink)
    : executableLink_(std::move(executableLink)) {}

std::optional<std::filesystem::path> SystemProcesses::ownExecutablePath() const {
    std::error_code error;
    auto target = std::filesystem::read_symlink(executableLink_, error);
    if (error || target.empty())
        return std::nullopt;
    return target;
}

std::int32_t SystemProcesses::ownProcessIdentifier() const {
    return ::getpid();
}

LaunchResult SystemProcesses::launch(const LaunchRequest& request) {
    SpawnSetup setup;
    LaunchedProcess launched;
    std::array<FileDescriptor, 3> childEnds;
    int error = resetSignals(setup.attributes, request.ownSession);
    if (!error)
        error = connect(setup.actions, STDIN_FILENO, request.standardInput, launched.standardInput,
                        childEnds[0]);
    if (!error)
        error = connect(setup.actions, STDOUT_FILENO, request.standardOutput,
                        launched.standardOutput, childEnds[1]);
    if (!error)
        error = connect(setup.actions, STDERR_FILENO, request.standardError, launched.standardError,
                        childEnds[2]);
    // Descriptors opened without close-on-exec (a lock, a connection) are not the child's.
    if (!error)
        error = ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    if (error)
        return ProcessError::fromCode(error);

    std::vector<std::string> arguments{request.executable.string()};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    auto argv = pointers(arguments);
    pid_t pid = -1;
    error = ::posix_spawn(&pid, request.executable.c_str(), &setup.actions, &setup.attributes,
                          argv.data(), environ);
    if (error)
        return ProcessError::fromCode(error);
    launched.process = std::make_unique<SpawnedProcess>(pid);
    return launched;
}

} // namespace ferrow::platform::process
