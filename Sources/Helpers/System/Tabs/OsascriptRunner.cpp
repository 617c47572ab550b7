#include "Helpers/System/Tabs/OsascriptRunner.h"

#include "Foundation/DispatchQueue.h"
#include "Foundation/UTF8.h"
#include "Process/ExitWatch.h"
#include "Process/SystemProcesses.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace ferrow {

namespace {

namespace process = platform::process;
using Clock = std::chrono::steady_clock;

// The status as the interpreter's caller sees it: the exit code, or the signal that ended it.
std::int32_t terminationStatus(std::optional<int> status) {
    if (!status)
        return -1;
    if (WIFEXITED(*status))
        return WEXITSTATUS(*status);
    if (WIFSIGNALED(*status))
        return WTERMSIG(*status);
    return *status;
}

// Writing to an interpreter that has closed its input raises SIGPIPE, which would end this
// process: it is blocked on this thread for the run, and one it raised is taken back.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;
    ~PipeSignalGuard() {
        if (raised_) {
            const timespec now{};
            while (sigtimedwait(&pipeSignal_, nullptr, &now) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    void noteRaised() { raised_ = true; }

private:
    sigset_t pipeSignal_;
    sigset_t previous_;
    bool raised_ = false;
};

ScriptResult runScript(const std::string& script, double limit, const std::string& interpreter) {
    process::SystemProcesses processes;
    auto launch = processes.launch({.executable = interpreter,
                                    .arguments = {"-l", "JavaScript"},
                                    .standardInput = process::Stdio::pipe,
                                    .standardOutput = process::Stdio::pipe,
                                    .standardError = process::Stdio::nullDevice});
    if (auto* error = std::get_if<process::ProcessError>(&launch))
        return ScriptError::launchFailed(error->description);
    auto& launched = std::get<process::LaunchedProcess>(launch);
    auto& child = *launched.process;
    auto& input = launched.standardInput;
    auto& output = launched.standardOutput;

    PipeSignalGuard pipeSignalGuard;
    // Written alongside the reading: an interpreter that prints before it has read everything
    // cannot stall the hand-over, nor one that never reads it.
    ::fcntl(input.get(), F_SETFL, ::fcntl(input.get(), F_GETFL) | O_NONBLOCK);
    // Clamped to a day, so that no limit overflows the clock's arithmetic.
    const auto limitDuration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::clamp(limit, 0.0, 86'400.0)));
    const auto grace = std::chrono::duration_cast<Clock::duration>(OsascriptRunner::gracePeriod);
    // Tells at once when the child ends, also while a process it started holds the output open.
    // Without it the child is asked at an interval.
    process::FileDescriptor exitSignal(process::ExitWatch::openPidfd(child.processIdentifier()));
    constexpr auto exitCheckInterval = std::chrono::milliseconds(50);

    std::size_t written = 0;
    auto stopAt = Clock::now() + limitDuration; // counted again once the script is handed over
    std::optional<Clock::time_point> killAt;
    std::optional<Clock::time_point> stopReadingAt;
    std::string text;
    bool tooLong = false;
    char buffer[64 * 1024];

    const auto finishInput = [&] {
        input.reset();
        stopAt = Clock::now() + limitDuration;
    };
    if (script.empty())
        finishInput();

    for (;;) {
        const auto now = Clock::now();
        if (!child.isRunning()) {
            exitSignal.reset();
            if (!output)
                break;
            if (!stopReadingAt)
                stopReadingAt = now + grace;
            else if (now >= *stopReadingAt)
                break;
        } else if (!killAt && now >= stopAt) {
            child.terminate();
            input.reset();
            killAt = now + grace;
        } else if (killAt && now >= *killAt) {
            // Still running: isRunning has not reaped it, so the id is still this child's.
            ::kill(child.processIdentifier(), SIGKILL);
            break;
        }

        auto wakeAt = killAt ? *killAt : stopAt;
        if (!exitSignal)
            wakeAt = std::min(wakeAt,
                              now + std::chrono::duration_cast<Clock::duration>(exitCheckInterval));
        if (stopReadingAt)
            wakeAt = std::min(wakeAt, *stopReadingAt);
        const auto timeout =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(wakeAt - now, Clock::duration{}));

        pollfd fds[3];
        nfds_t count = 0;
        int outputIndex = -1, inputIndex = -1;
        if (output) {
            outputIndex = static_cast<int>(count);
            fds[count++] = {output.get(), POLLIN, 0};
        }
        if (input) {
            inputIndex = static_cast<int>(count);
            fds[count++] = {input.get(), POLLOUT, 0};
        }
        if (exitSignal)
            fds[count++] = {exitSignal.get(), POLLIN, 0};
        if (::poll(fds, count, static_cast<int>(timeout.count())) <= 0)
            continue;

        if (inputIndex >= 0 && fds[inputIndex].revents != 0) {
            const ssize_t result =
                ::write(input.get(), script.data() + written, script.size() - written);
            if (result > 0) {
                written += static_cast<std::size_t>(result);
                if (written == script.size())
                    finishInput();
            } else if (result < 0 && errno != EAGAIN && errno != EINTR) {
                // The interpreter closed its input early; it decides what that means.
                if (errno == EPIPE)
                    pipeSignalGuard.noteRaised();
                finishInput();
            }
        }
        if (outputIndex >= 0 && fds[outputIndex].revents != 0) {
            const ssize_t result = ::read(output.get(), buffer, sizeof buffer);
            if (result > 0) {
                text.append(buffer, static_cast<std::size_t>(result));
                if (text.size() > OsascriptRunner::outputLimit) {
                    tooLong = true;
                    if (child.isRunning())
                        ::kill(child.processIdentifier(), SIGKILL);
                    break;
                }
            } else if (result == 0 || (errno != EINTR && errno != EAGAIN)) {
                output.reset();
            }
        }
    }
    input.reset();
    output.reset();

    const auto status = terminationStatus(child.waitUntilExit());
    if (tooLong)
        return ScriptError::notText();
    if (status != 0)
        return ScriptError::failed(status);
    if (!platform::utf8::isValid(text))
        return ScriptError::notText();
    return text;
}

} // namespace

OsascriptRunner::OsascriptRunner(double limit, std::string interpreter)
    : limit_(limit), interpreter_(std::move(interpreter)) {}

void OsascriptRunner::run(const std::string& javaScript, Completion completion) const {
    // The job holds copies: the runner may go before the interpreter ends.
    platform::DispatchQueue::global(platform::QualityOfService::userInitiated)
        .async([script = javaScript, limit = limit_, interpreter = interpreter_,
                completion = std::move(completion)] {
            completion(runScript(script, limit, interpreter));
        });
}

} // namespace ferrow
