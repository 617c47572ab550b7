/*
 * Tests the guard that turns symbolic hot keys 1 and 2 back on once a given process has ended,
 * first inside this process and then with real ones. GuardModeTest calls runGuardMode with fake
 * symbols and an id from endedProcess(), so the wait is over at once and the recorded setter calls
 * can be compared. RealGuardTest starts a program that starts its own guard, then kills it or has
 * it stop that guard. The outcome is read from a state file that the test and both programs share.
 */
#include "Helpers/GuardMode.h"
#include "Helpers/System/SwitcherGuardProcess.h"

#include "Process/SystemProcesses.h"
#include "SimulatedDesktop/SymbolicHotKeyState.h"
#include "Tests/Helpers/System/FakePlatform.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <variant>

namespace ferrow {
namespace {

namespace pf = platform::privatefunctions;
namespace process = platform::process;
using platform::simulated::SymbolicHotKeyState;
using namespace std::chrono_literals;

// Ends at once: an id that no process has any more.
std::int32_t endedProcess() {
    process::SystemProcesses processes;
    testing::TemporaryDirectory directory;
    auto result = processes.launch(
        {.executable = FERROW_PROGRAM_ProcessProbe, .arguments = {(directory / "r").string()}});
    // Throws if the launch failed, so the test fails instead of going on with a meaningless id.
    auto& launched = std::get<process::LaunchedProcess>(result);
    launched.process->waitUntilExit();
    return launched.process->processIdentifier();
}

// The private setter, recording each call.
class GuardModeTest : public ::testing::Test {
protected:
    // Not part of the set-up, so that a test can run without the setter.
    void addSetter() {
        symbols_.add("CGSSetSymbolicHotKeyEnabled",
                     pf::CGSSetSymbolicHotKeyEnabled([this](std::int32_t key, bool on) {
                         sets_.emplace_back(key, on);
                         return std::int32_t{0};
                     }));
    }

    testing::FakeSymbols symbols_;
    PrivateAPI api_{symbols_, true};
    std::vector<std::pair<std::int32_t, bool>> sets_;
};

TEST_F(GuardModeTest, OnceTheApplicationIsGoneHotKeysOneThenTwoGoBackOnAndItExitsWithZero) {
    addSetter();
    symbols_.add("CGSIsSymbolicHotKeyEnabled", pf::CGSIsSymbolicHotKeyEnabled([](std::int32_t) {
                     ADD_FAILURE() << "the guard reads nothing";
                     return true;
                 }));
    EXPECT_EQ(runGuardMode(endedProcess(), api_), 0);
    EXPECT_EQ(sets_, (std::vector<std::pair<std::int32_t, bool>>{{1, true}, {2, true}}));
    // The single lookup is the setter's; the reading function is available but not even looked up.
    EXPECT_EQ(symbols_.lookups(), 1);
}

TEST_F(GuardModeTest, WithoutTheSetterItOnlyWaitsAndExitsWithZero) {
    EXPECT_EQ(runGuardMode(endedProcess(), api_), 0);
    EXPECT_EQ(symbols_.lookups("CGSSetSymbolicHotKeyEnabled"), 1);
}

TEST_F(GuardModeTest, AnIDThatNamesNoSingleProcessIsRefusedWithoutTouchingTheHotKeys) {
    addSetter();
    // To calls such as kill(), zero and negative ids mean groups of processes. INT_MIN also has no
    // positive counterpart, so it cannot be negated.
    for (std::int32_t pid : {0, -1, INT_MIN})
        EXPECT_EQ(runGuardMode(pid, api_), guardModeRefused) << pid;
    EXPECT_TRUE(sets_.empty());
    EXPECT_EQ(symbols_.lookups(), 0);
}

TEST(SwitcherGuardProcessTest, WaitingForAProcessAlreadyGoneReturnsAtOnce) {
    // Passes by returning; a wait that overlooked the ended process would hang here.
    SwitcherGuardProcess::waitForExit(endedProcess());
}

// True when the process ends within `limit`; it may be anyone's process.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    // A pidfd works for processes that are not children of this one, which waitpid() does not.
    // ESRCH means that the process is already gone and counts as ended; other errors count as not
    // ended.
    process::FileDescriptor descriptor(process::ExitWatch::openPidfd(pid));
    if (!descriptor)
        return errno == ESRCH;
    pollfd entry{descriptor.get(), POLLIN, 0};
    // The descriptor becomes readable when the process ends, even before it is reaped. A timeout
    // gives 0 and an error -1, and both come out as false.
    return ::poll(&entry, 1, static_cast<int>(limit.count())) == 1;
}

// The application and its guard as real processes: the guard program started as an
// application ("--parent") starts itself again in guard mode, and both keep the symbolic hot
// keys in one state file.
class RealGuardTest : public ::testing::Test {
protected:
    // The guard outlives the application; as the nearest subreaper this process inherits and
    // reaps it, and sees its exit status.
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    // The check on guard_ matters: it is -1 until an id has been read and again once the test has
    // reaped the guard, and kill() with -1 would signal every process it may reach. A guard still
    // running is killed first, as waitpid() would otherwise block.
    void TearDown() override {
        if (guard_ <= 0)
            return;
        if (!endsWithin(guard_, 0ms))
            ::kill(guard_, SIGKILL);
        ::waitpid(guard_, nullptr, 0);
    }

    // The program's first line names its guard: from "guard 5123" the text after the sixth
    // character gives 5123. With another line guard_ stays -1, which the tests check before they
    // go on.
    std::unique_ptr<testing::ChildProcess> startApplication(std::vector<std::string> arguments) {
        auto application = std::make_unique<testing::ChildProcess>(
            FERROW_PROGRAM_GuardProgram, arguments,
            std::map<std::string, std::string>{
                {SymbolicHotKeyState::environmentVariable, state_.file().string()}});
        const auto line = application->readOutputLine();
        EXPECT_TRUE(line.starts_with("guard ")) << line;
        if (line.starts_with("guard "))
            guard_ = std::stoi(line.substr(6));
        return application;
    }

    bool hotKeysOn() const { return state_.isEnabled(1) && state_.isEnabled(2); }
    // Not the opposite of hotKeysOn(): with one key on and one off, both are false.
    bool hotKeysOff() const { return !state_.isEnabled(1) && !state_.isEnabled(2); }

    testing::TemporaryDirectory directory_;
    // The file lies in directory_, which is therefore declared first and removed last.
    SymbolicHotKeyState state_{directory_ / "symbolic-hot-keys.json"};
    pid_t guard_ = -1;
};

TEST_F(RealGuardTest, AnApplicationKilledHardGetsTheSystemSwitcherBackWithinOneSecond) {
    auto application = startApplication({"--parent"});
    ASSERT_GT(guard_, 0);
    EXPECT_TRUE(hotKeysOff());
    EXPECT_FALSE(endsWithin(guard_, 100ms)) << "the guard must wait for the application";

    application->kill(SIGKILL);
    application->wait();
    // The second counts from here, after the application has ended. The guard acts in its own
    // process, so the state has to be polled.
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (!hotKeysOn() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(hotKeysOn());

    ASSERT_TRUE(endsWithin(guard_, 5000ms));
    int status = 0;
    // Cleared before the wait, so that TearDown() does not signal or reap the same id again.
    const pid_t guard = std::exchange(guard_, -1);
    ASSERT_EQ(::waitpid(guard, &status, 0), guard);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(RealGuardTest, AGuardOfAnApplicationThatIgnoresAndBlocksSigtermStillStopsOnIt) {
    // Ignored and blocked signals are inherited through fork and exec, so a guard started by this
    // application would be deaf to SIGTERM unless that is undone.
    auto application = startApplication({"--parent", "--hostile-signals"});
    ASSERT_GT(guard_, 0);
    EXPECT_TRUE(hotKeysOff());

    application->closeInput(); // the application stops its guard, and stays
    EXPECT_EQ(application->readOutputLine(), "stopped\n");
    EXPECT_TRUE(endsWithin(guard_, 1000ms)) << "the guard ignored the termination request";
    // Checked once the guard has ended, so a late change by it cannot be missed.
    EXPECT_TRUE(hotKeysOff()) << "a stopped guard leaves the hot keys to the application";
}

} // namespace
} // namespace ferrow
