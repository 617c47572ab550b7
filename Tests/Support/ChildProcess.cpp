/*
 * Starts a program with posix_spawn and holds this process's ends of its three standard pipes. The
 * constructor makes the pipes, gives one end of each to the child and closes those ends here; the
 * read functions and closeInput() then work on the others. The stored pid is positive until wait()
 * has reaped the process, and kill(), wait() and the destructor go by it.
 */
#include "Tests/Support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace ferrow::testing {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

// Close-on-exec, so that a later child does not inherit the ends meant for this one.
Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category());
    return {fds[0], fds[1]};
}

// Setting -1 makes a second call do nothing; otherwise it could close an unrelated descriptor that
// had since been given the same number.
void closeOnce(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (!overrides.contains(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        entries.push_back(name + "=" + value);
    return entries;
}

// The result points into the given strings, which must outlive it unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

std::string readUntil(int fd, bool stopAtLineFeed) {
    std::string text;
    char byte;
    for (;;) {
        // One byte at a time, so nothing after the line feed is taken from the pipe and lost to
        // the next read.
        auto n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.push_back(byte);
        if (stopAtLineFeed && byte == '\n')
            return text;
    }
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
    Pipe input = makePipe(), output = makePipe(), errors = makePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Copies made by dup2 lack the close-on-exec flag, so the child keeps these three while the
    // original ends close.
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.write, STDERR_FILENO);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto envp = mergedEnvironment(environment);
    auto argvPointers = pointers(argv), envpPointers = pointers(envp);
    const int result = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argvPointers.data(),
                                     envpPointers.data());
    // The child's ends must be closed here: with a write end still open, reading to the end of the
    // output would never finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input.read);
    ::close(output.write);
    ::close(errors.write);
    input_ = input.write;
    output_ = output.read;
    errors_ = errors.read;
    // A constructor that throws gets no destructor call, so the pipes are closed here.
    if (result != 0) {
        pid_ = -1;
        closeOnce(input_);
        closeOnce(output_);
        closeOnce(errors_);
        throw std::system_error(result, std::generic_category(), "posix_spawn " + program);
    }
}

ChildProcess::~ChildProcess() {
    closeOnce(input_);
    closeOnce(output_);
    closeOnce(errors_);
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    wait();
}

std::string ChildProcess::readOutputLine() {
    return readUntil(output_, true);
}
std::string ChildProcess::readRemainingOutput() {
    return readUntil(output_, false);
}
std::string ChildProcess::readRemainingErrors() {
    return readUntil(errors_, false);
}

void ChildProcess::closeInput() {
    closeOnce(input_);
}

void ChildProcess::kill(int signal) {
    if (pid_ > 0)
        ::kill(pid_, signal);
}

int ChildProcess::wait() {
    // waitpid(-1) would reap any child at all.
    if (pid_ <= 0)
        throw std::logic_error("the process was already reaped");
    int status = 0;
    while (::waitpid(pid_, &status, 0) == -1 && errno == EINTR) {
    }
    // Later kill() calls and the destructor then leave alone a process that got the same number.
    pid_ = -1;
    return status;
}

} // namespace ferrow::testing
