/*
 * Launches a probe program through process::SystemProcesses and checks what the child receives,
 * how it ends and how a failed start is reported. In ProcessLaunchTest, probe() builds the
 * request, launch() starts it, and run() waits for the end before readReport parses what the child
 * wrote about itself; read earlier, the report could be incomplete. Tests that need the child to
 * stay alive give it a standard input pipe, whose closing lets it finish. The derived fixtures add
 * failing executables and a parent with ignored and blocked signals.
 */
#include "Process/SystemProcesses.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>

namespace {

namespace fs = std::filesystem;
namespace process = ferrow::platform::process;
using process::Stdio;

// What the probe program found out about the process it ran in.
struct Report {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> facts;
};

Report readReport(const fs::path& file) {
    Report report;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto space = line.find(' ');
        auto key = line.substr(0, space);
        // A line without a space is all key, so its value is empty.
        auto value = space == std::string::npos ? "" : line.substr(space + 1);
        // The line "stream 0 /dev/null" has the value "0 /dev/null" and is stored as facts["stream
        // 0"] = "/dev/null", which allows for one digit only. Arguments repeat and their order
        // matters, so they go into a list.
        if (key == "argument")
            report.arguments.push_back(value);
        else if (key == "stream")
            report.facts["stream " + value.substr(0, 1)] = value.substr(2);
        else
            report.facts[key] = value;
    }
    return report;
}

// Reads up to end of file, which a pipe reports only after every write end is closed, so this
// blocks until the child closes its end or exits. An interrupted read is retried; another error
// ends the loop and returns the text so far.
std::string readAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// 'Z' for a zombie; none once the process is gone.
std::optional<char> processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(stat), {});
    } catch (const std::ios_base::failure&) {
        // Reaped between the open and the read: the file reads as "No such process".
        return std::nullopt;
    }
    // The name in parentheses may itself contain spaces and parentheses, so the search runs from
    // the end. In "12 (a) b) Z 1" the last parenthesis is at index 8 and the state at 10. A file
    // that could not be opened leaves the text empty and gives none.
    auto end = text.rfind(')');
    if (end == std::string::npos || end + 2 >= text.size())
        return std::nullopt;
    return text[end + 2];
}

class ProcessLaunchTest : public ::testing::Test {
protected:
    // The probe, describing itself into the report file; its first argument is that file.
    process::LaunchRequest probe(std::vector<std::string> more = {}) const {
        std::vector<std::string> arguments{report_.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return {.executable = FERROW_PROGRAM_ProcessProbe, .arguments = arguments};
    }

    process::LaunchedProcess launch(const process::LaunchRequest& request) {
        auto result = processes_.launch(request);
        if (auto* error = std::get_if<process::ProcessError>(&result))
            ADD_FAILURE() << "launch failed: " << error->description;
        // After a failed launch this throws, which ends the test before it can use a child that
        // does not exist.
        return std::move(std::get<process::LaunchedProcess>(result));
    }

    // Runs the probe to its end; the report then holds its findings.
    Report run(const process::LaunchRequest& request) {
        // Only for a request whose input ends by itself, as the null device does; with an input
        // pipe still held open in launched, the wait would not end.
        auto launched = launch(request);
        auto status = launched.process->waitUntilExit();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        return readReport(report_);
    }

    ferrow::testing::TemporaryDirectory directory_;
    // Initialized from directory_, so it must stay declared after it.
    fs::path report_ = directory_ / "report";
    process::SystemProcesses processes_;
};

TEST_F(ProcessLaunchTest, TheArgumentsArePassedExactlyAsGiven) {
    // Option-like, empty, spaced and repeated arguments would change if a shell split them or a
    // parser dropped any.
    const std::vector<std::string> given{"--guard", "4242", "", "two words", "-", "--guard"};
    auto report = run(probe(given));
    std::vector<std::string> expected{report_.string()};
    expected.insert(expected.end(), given.begin(), given.end());
    EXPECT_EQ(report.arguments, expected);
}

TEST_F(ProcessLaunchTest, TheStandardStreamsGoToTheNullDeviceUnlessPipesAreAskedFor) {
    auto report = run(probe());
    // A stream the probe did not report reads as an empty string here and fails the comparison.
    for (const char* stream : {"stream 0", "stream 1", "stream 2"})
        EXPECT_EQ(report.facts[stream], "/dev/null") << stream;
}

TEST_F(ProcessLaunchTest, PipesCarryTheInputTheOutputAndTheErrors) {
    auto request = probe();
    request.standardInput = request.standardOutput = request.standardError = Stdio::pipe;
    auto launched = launch(request);
    const std::string input = "line one\nline two\n";
    // The 18 bytes fit into the pipe's buffer, so the write does not block even if the probe has
    // not started reading.
    ASSERT_EQ(::write(launched.standardInput.get(), input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
    // Without this the probe would keep waiting for input and the reads below would not reach end
    // of file.
    launched.standardInput.reset();

    // The probe copies its input to its output. Both pipes are drained before the wait, since a
    // child blocked on a full pipe would not exit.
    EXPECT_EQ(readAll(launched.standardOutput.get()), input);
    EXPECT_EQ(readAll(launched.standardError.get()), "error output\n");
    launched.process->waitUntilExit();
    auto report = readReport(report_);
    for (const char* stream : {"stream 0", "stream 1", "stream 2"})
        EXPECT_TRUE(report.facts[stream].starts_with("pipe:")) << report.facts[stream];
}

TEST_F(ProcessLaunchTest, OnlyTheStandardStreamsAreInherited) {
    // Opened without close-on-exec, as a lock file or a connection might be.
    process::FileDescriptor stray(::open("/dev/null", O_RDONLY));
    // dup2 leaves close-on-exec off in the copy. A number well above the others shows that more
    // than the first few descriptors are kept from the child.
    process::FileDescriptor high(::dup2(stray.get(), 57));
    ASSERT_TRUE(stray && high);

    auto request = probe();
    // The pipe gives the launch descriptors of its own, which must not show up in the child beyond
    // 0, 1 and 2 either.
    request.standardOutput = Stdio::pipe;
    auto launched = launch(request);
    launched.process->waitUntilExit();
    EXPECT_EQ(readReport(report_).facts["descriptors"], "0 1 2");
}

TEST_F(ProcessLaunchTest, ASessionOfItsOwnOnlyWhenAskedFor) {
    for (bool ownSession : {false, true}) {
        auto request = probe();
        request.ownSession = ownSession;
        EXPECT_EQ(run(request).facts["session-leader"], ownSession ? "yes" : "no") << ownSession;
    }
}

struct LaunchFailure {
    std::string name;
    // A function rather than a path, because the temporary folder does not exist until the test
    // runs, long after the rows are made.
    std::function<fs::path(const fs::path& folder)> make;
    int code;
};

void PrintTo(const LaunchFailure& failure, std::ostream* out) {
    *out << failure.name;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one in ProcessLaunchTest.
class ProcessLaunchFailureTest : public ProcessLaunchTest,
                                 public ::testing::WithParamInterface<LaunchFailure> {};

TEST_P(ProcessLaunchFailureTest, IsAnErrorWithItsDescription) {
    auto request = probe();
    request.executable = GetParam().make(directory_.path());
    auto result = processes_.launch(request);
    // The failure comes back from launch itself, not as a child that starts and exits with a
    // status.
    ASSERT_TRUE(std::holds_alternative<process::ProcessError>(result));
    EXPECT_EQ(std::get<process::ProcessError>(result),
              (process::ProcessError{GetParam().code, std::strerror(GetParam().code)}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProcessLaunchFailureTest,
    ::testing::Values(
        LaunchFailure{"Missing", [](const fs::path& folder) { return folder / "missing"; }, ENOENT},
        // Even for the superuser a file needs an execute bit to run.
        LaunchFailure{"NotExecutable",
                      [](const fs::path& folder) {
                          std::ofstream(folder / "plain") << "#!/bin/sh\n";
                          fs::permissions(folder / "plain", fs::perms(0644));
                          return folder / "plain";
                      },
                      EACCES},
        LaunchFailure{"AFolder", [](const fs::path& folder) { return folder; }, EACCES}),
    [](const auto& info) { return info.param.name; });

// A process whose shell handles SIGTERM itself ignores and blocks it; its children must not.
class HostileSignalsTest : public ProcessLaunchTest {
protected:
    // Ignored signals and the blocked mask both pass through fork and exec, so the child would
    // inherit them unless the launch resets them.
    void SetUp() override {
        for (int signal : hostile_)
            saved_[signal] = std::signal(signal, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : hostile_)
            sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, &savedMask_);
    }
    void TearDown() override {
        // The mask goes back while the signals are still ignored, so one that arrived in the
        // meantime is dropped instead of running the restored action.
        pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
        for (auto [signal, handler] : saved_)
            std::signal(signal, handler);
    }

    const std::vector<int> hostile_{SIGTERM, SIGINT, SIGHUP, SIGUSR1};
    std::map<int, sighandler_t> saved_;
    sigset_t savedMask_;
};

TEST_F(HostileSignalsTest, TheChildStartsWithDefaultActionsAndAnEmptyMask) {
    auto report = run(probe());
    EXPECT_EQ(report.facts["ignored"], "");
    EXPECT_EQ(report.facts["blocked"], "");
}

TEST_F(HostileSignalsTest, TerminateStopsTheChild) {
    auto request = probe();
    request.standardInput = Stdio::pipe; // held open: the probe waits for its input
    auto launched = launch(request);
    auto& child = *launched.process;
    ASSERT_TRUE(child.isRunning());
    child.terminate();
    // Polling with a deadline makes a child that ignores the request fail the test after five
    // seconds, where waitUntilExit would hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (child.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (child.isRunning()) {
        ::kill(child.processIdentifier(), SIGKILL);
        // Reaps the killed child before FAIL leaves the test.
        child.waitUntilExit();
        FAIL() << "the child outlived the termination request";
    }
    auto status = child.waitUntilExit();
    ASSERT_TRUE(status);
    // Ended by the signal, not by an ordinary exit such as the end of its input would cause.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
}

TEST_F(ProcessLaunchTest, AnEndedChildIsReapedAndNoLongerRunning) {
    auto launched = launch(probe());
    // Taken while the handle still describes the child, to look it up in /proc afterwards.
    const auto pid = launched.process->processIdentifier();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No waitUntilExit yet: the child has to be reaped without anyone waiting for it.
    while (launched.process->isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    EXPECT_FALSE(launched.process->isRunning());
    // A zombie keeps its /proc entry with state Z, so none means it was really reaped.
    EXPECT_EQ(processState(pid), std::nullopt) << "left a zombie";
    // The exit status must still be available after the reaping.
    auto status = launched.process->waitUntilExit();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    launched.process->terminate(); // its id may be another process's by now: nothing is sent
}

TEST_F(ProcessLaunchTest, AChildWhoseHandleWasDroppedIsStillReapedWhenItEnds) {
    auto request = probe();
    request.standardInput = Stdio::pipe;
    auto launched = launch(request);
    const auto pid = launched.process->processIdentifier();
    // Dropped before the input closes, so the child is still running when its handle goes and
    // nobody is left to wait for it.
    launched.process.reset();
    launched.standardInput.reset(); // the probe's input ends, and so does the probe

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (processState(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(processState(pid), std::nullopt) << "state " << processState(pid).value_or('?');
}

TEST(SystemProcessesTest, KnowsItsOwnExecutableAndProcessID) {
    process::SystemProcesses processes;
    EXPECT_EQ(processes.ownExecutablePath(), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(processes.ownProcessIdentifier(), ::getpid());
}

TEST(SystemProcessesTest, AnExecutableItCannotTellIsNone) {
    ferrow::testing::TemporaryDirectory directory;
    // The constructor takes the link to read in place of the usual one; this one does not exist.
    EXPECT_EQ(process::SystemProcesses(directory / "no-link").ownExecutablePath(), std::nullopt);
}

} // namespace
