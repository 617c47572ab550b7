/*
 * Checks that process::waitForExit blocks while a process lives and returns once it is gone, both
 * through a process descriptor and by polling. Sleeper supplies a child whose end the test
 * controls, and Watcher runs the wait on another thread, so the test can ask with a time limit
 * whether it came back. The parameterized tests run with the default ExitWatch and with one whose
 * openProcessDescriptor fails with ENOSYS, which leads to polling. Where the poll interval is an
 * hour, a prompt return proves that no interval had to pass.
 */
#include "Process/ExitWatch.h"
#include "Process/SystemProcesses.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <future>
#include <memory>
#include <pthread.h>
#include <thread>
#include <variant>

namespace {

namespace process = ferrow::platform::process;
using namespace std::chrono_literals;

// So long that a watch that polls instead of using the descriptor never returns in a test.
constexpr std::chrono::milliseconds forever = std::chrono::hours(1);

// Mimics a failed system call: the result is -1 and the reason is in errno.
int failingWith(int error) {
    errno = error;
    return -1;
}

// waitForExit on a thread of its own, so that a watch that never returns fails the test
// instead of hanging it.
class Watcher {
public:
    Watcher(std::int32_t pid, process::ExitWatch watch) {
        // Shared with the thread because a detached thread can outlive this object; the lambda
        // therefore captures no member.
        auto returned = std::make_shared<std::promise<void>>();
        returned_ = returned->get_future();
        thread_ = std::thread([pid, watch = std::move(watch), returned] {
            process::waitForExit(pid, watch);
            returned->set_value();
        });
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    ~Watcher() {
        // Joining a wait that never returns would hang the test, and destroying a std::thread that
        // is still joinable would terminate the program, so a stuck thread is detached.
        if (hasReturned(0ms))
            thread_.join();
        else
            thread_.detach();
    }

    bool hasReturned(std::chrono::milliseconds within) {
        return returned_.wait_for(within) == std::future_status::ready;
    }
    pthread_t thread() { return thread_.native_handle(); }

private:
    std::shared_future<void> returned_;
    std::thread thread_;
};

// A real process that runs until its standard input closes.
class Sleeper {
public:
    Sleeper() {
        auto result = processes_.launch({.executable = FERROW_PROGRAM_ProcessProbe,
                                         .arguments = {(directory_ / "report").string()},
                                         .standardInput = process::Stdio::pipe});
        launched_ = std::move(std::get<process::LaunchedProcess>(result));
    }
    std::int32_t pid() const { return launched_.process->processIdentifier(); }
    // Ends it and reaps it: an unreaped child still exists for kill(pid, 0).
    void end() {
        // Closing the pipe is what makes the probe finish, so it must come before the wait, which
        // would otherwise not end.
        launched_.standardInput.reset();
        launched_.process->waitUntilExit();
    }

private:
    ferrow::testing::TemporaryDirectory directory_;
    process::SystemProcesses processes_;
    process::LaunchedProcess launched_;
};

struct WatchPath {
    std::string name;
    process::ExitWatch watch;
};

void PrintTo(const WatchPath& path, std::ostream* out) {
    *out << path.name;
}

class ExitWatchTest : public ::testing::TestWithParam<WatchPath> {
protected:
    process::ExitWatch watch(std::chrono::milliseconds interval) const {
        // A copy, so the interval set here does not leak into the row.
        auto watch = GetParam().watch;
        watch.pollInterval = interval;
        return watch;
    }
};

TEST_P(ExitWatchTest, ReturnsOnceTheProcessHasEnded) {
    Sleeper sleeper;
    const bool polls = GetParam().name == "Polling";
    // Polling at 10ms gets about 20 chances to return wrongly within the 200ms below; the
    // descriptor path gets an hour, so only the descriptor can wake it in time.
    Watcher watcher(sleeper.pid(), watch(polls ? 10ms : forever));
    EXPECT_FALSE(watcher.hasReturned(200ms));
    sleeper.end();
    EXPECT_TRUE(watcher.hasReturned(5000ms));
}

TEST_P(ExitWatchTest, ReturnsAtOnceForAProcessAlreadyGone) {
    Sleeper sleeper;
    sleeper.end();
    // With an hour between polls, the polling path passes only if it checks the process before its
    // first sleep.
    Watcher watcher(sleeper.pid(), watch(forever));
    EXPECT_TRUE(watcher.hasReturned(5000ms));
}

TEST_P(ExitWatchTest, ReturnsAtOnceForAnIDThatNamesNoSingleProcess) {
    // To kill(), 0 means the caller's process group, -1 every process it may signal, and other
    // negative numbers a group; INT_MIN cannot even be negated in an int.
    for (std::int32_t pid : {0, -1, INT_MIN}) {
        Watcher watcher(pid, watch(forever));
        EXPECT_TRUE(watcher.hasReturned(5000ms)) << pid;
    }
}

TEST_P(ExitWatchTest, KeepsWaitingThroughSignalsHandledOnItsThread) {
    struct sigaction action {
    }, saved{};
    // An empty handler rather than SIG_IGN, because an ignored signal would not interrupt the
    // wait.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the wait fails with EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);

    Sleeper sleeper;
    const bool polls = GetParam().name == "Polling";
    Watcher watcher(sleeper.pid(), watch(polls ? 10ms : forever));
    // The pause lets the thread enter its wait before the first signal and keeps the five from
    // merging into one pending signal.
    for (int round = 0; round < 5; ++round) {
        std::this_thread::sleep_for(20ms);
        pthread_kill(watcher.thread(), SIGUSR1);
    }
    EXPECT_FALSE(watcher.hasReturned(100ms));
    sleeper.end();
    EXPECT_TRUE(watcher.hasReturned(5000ms));
    sigaction(SIGUSR1, &saved, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, ExitWatchTest,
                         ::testing::Values(WatchPath{"ProcessDescriptor", {}},
                                           // A kernel without pidfd_open.
                                           WatchPath{"Polling",
                                                     {.openProcessDescriptor =
                                                          [](std::int32_t) {
                                                              return failingWith(ENOSYS);
                                                          }}}),
                         [](const auto& info) { return info.param.name; });

TEST(ExitWatchDescriptorTest, TheKernelHasProcessDescriptors) {
    process::FileDescriptor own(process::ExitWatch::openPidfd(::getpid()));
    EXPECT_TRUE(own) << std::strerror(errno);
}

TEST(ExitWatchDescriptorTest, NoSuchProcessForTheDescriptorMeansGoneWithoutPolling) {
    Sleeper sleeper;
    // The sleeper is still running here, so a check by polling would find it and wait an hour;
    // returning shows that ESRCH alone settles the matter.
    Watcher watcher(sleeper.pid(),
                    {.openProcessDescriptor = [](std::int32_t) { return failingWith(ESRCH); },
                     .pollInterval = forever});
    EXPECT_TRUE(watcher.hasReturned(5000ms));
    sleeper.end();
}

} // namespace
