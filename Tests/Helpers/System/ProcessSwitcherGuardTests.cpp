/*
 * Drives ProcessSwitcherGuard through a fake process service that records launch requests and
 * hands out children under the test's control. A child and the test share one ChildState, so a
 * test can end the child, or count its terminations, even after the guard object has dropped it.
 * The fixture collects log entries in log_, where the failure cases look for the message. The last
 * case uses the system's launcher instead, with a link that leads nowhere.
 */
#include "Helpers/System/ProcessSwitcherGuard.h"

#include "Foundation/Log.h"
#include "Process/SystemProcesses.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace ferrow {
namespace {

namespace process = platform::process;

// A child whose life the test decides.
struct ChildState {
    bool running = true;
    int terminations = 0;
};

class FakeChild final : public process::ChildProcess {
public:
    FakeChild(std::int32_t pid, std::shared_ptr<ChildState> state)
        : pid_(pid), state_(std::move(state)) {}
    std::int32_t processIdentifier() const override { return pid_; }
    bool isRunning() override { return state_->running; }
    // Leaves `running` true, as a real child may take a while to end. That way a stopped guard
    // object reports not running only if it has let go of the child.
    void terminate() override { ++state_->terminations; }
    std::optional<int> waitUntilExit() override { return std::nullopt; }

private:
    std::int32_t pid_;
    std::shared_ptr<ChildState> state_;
};

// This process as /opt/Ferrow/ferrow with id 4242; records every launch.
class FakeProcesses final : public process::Processes {
public:
    // Reset by a test to make the own path unknown.
    std::optional<std::filesystem::path> executable = "/opt/Ferrow/ferrow";
    std::optional<process::ProcessError> failure;
    std::vector<process::LaunchRequest> requests;
    std::vector<std::shared_ptr<ChildState>> children;

    std::optional<std::filesystem::path> ownExecutablePath() const override { return executable; }
    std::int32_t ownProcessIdentifier() const override { return 4242; }
    process::LaunchResult launch(const process::LaunchRequest& request) override {
        // Recorded before the failure is checked, so attempts that fail count as requests too.
        requests.push_back(request);
        if (failure)
            return *failure;
        // Added before the id is worked out from the size, so the first child gets 5001 and the
        // second 5002.
        children.push_back(std::make_shared<ChildState>());
        process::LaunchedProcess launched;
        launched.process =
            std::make_unique<FakeChild>(5000 + static_cast<int>(children.size()), children.back());
        return launched;
    }
};

class ProcessSwitcherGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setSink([this](const platform::LogEntry& entry) { log_.push_back(entry); });
    }
    // The sink holds a pointer to this fixture; left in place, a later log entry would be written
    // to a destroyed vector.
    void TearDown() override { platform::Log::setSink({}); }

    FakeProcesses processes_;
    // Declared after processes_, which it is built on, so it is made later and destroyed earlier.
    ProcessSwitcherGuard guard_{processes_};
    std::vector<platform::LogEntry> log_;
};

TEST_F(ProcessSwitcherGuardTest, TheGuardIsThisExecutableWithGuardAndTheDecimalProcessIDOnly) {
    ASSERT_TRUE(guard_.start());
    ASSERT_EQ(processes_.requests.size(), 1u);
    // The whole request is compared, so an extra argument or an inherited stream fails as well.
    // The 4242 is the fake's own process id in decimal.
    EXPECT_EQ(processes_.requests[0], (process::LaunchRequest{
                                          .executable = "/opt/Ferrow/ferrow",
                                          .arguments = {"--guard", "4242"},
                                          .standardInput = process::Stdio::nullDevice,
                                          .standardOutput = process::Stdio::nullDevice,
                                          .standardError = process::Stdio::nullDevice,
                                          .ownSession = true,
                                      }));
    EXPECT_TRUE(guard_.isRunning());
    EXPECT_EQ(guard_.processIdentifier(), 5001);
}

TEST_F(ProcessSwitcherGuardTest, StartingTwiceLaunchesOneGuardAndAGuardThatEndedIsReplaced) {
    EXPECT_TRUE(guard_.start());
    EXPECT_TRUE(guard_.start());
    EXPECT_EQ(processes_.requests.size(), 1u);

    // The child ends by itself; the guard object is not told and has to find out by asking it.
    processes_.children[0]->running = false;
    EXPECT_FALSE(guard_.isRunning());
    EXPECT_EQ(guard_.processIdentifier(), std::nullopt);
    EXPECT_TRUE(guard_.start());
    EXPECT_EQ(processes_.requests.size(), 2u);
    EXPECT_TRUE(guard_.isRunning());
    // The second launch came from the child having ended, so there was nothing to terminate.
    EXPECT_EQ(processes_.children[0]->terminations, 0);
}

TEST_F(ProcessSwitcherGuardTest, WithoutItsOwnExecutableNoGuardStartsAndNothingIsLogged) {
    processes_.executable.reset();
    EXPECT_FALSE(guard_.start());
    EXPECT_TRUE(processes_.requests.empty());
    EXPECT_FALSE(guard_.isRunning());
    EXPECT_TRUE(log_.empty());
}

TEST_F(ProcessSwitcherGuardTest, ALaunchThatFailsIsLoggedWithTheErrorsDescription) {
    // The end of the expected message is the system's own text for EAGAIN.
    processes_.failure = process::ProcessError::fromCode(EAGAIN);
    EXPECT_FALSE(guard_.start());
    EXPECT_FALSE(guard_.isRunning());
    EXPECT_EQ(log_, (std::vector<platform::LogEntry>{
                        {platform::LogLevel::error, "com.ferrow.app", "Takeover",
                         "The guard could not be started: Resource temporarily unavailable"}}));

    // A failed start must leave nothing behind that blocks the next one. The two requests are the
    // failed one and this one.
    processes_.failure.reset();
    EXPECT_TRUE(guard_.start());
    EXPECT_EQ(processes_.requests.size(), 2u);
}

TEST_F(ProcessSwitcherGuardTest, StopTerminatesARunningGuardAndForgetsIt) {
    ASSERT_TRUE(guard_.start());
    guard_.stop();
    EXPECT_EQ(processes_.children[0]->terminations, 1);
    // The fake child still counts as running here, so false means that the guard object gave it
    // up.
    EXPECT_FALSE(guard_.isRunning());

    // The terminated guard may not have ended yet; it is not asked again.
    EXPECT_TRUE(guard_.start());
    EXPECT_EQ(processes_.requests.size(), 2u);
}

TEST_F(ProcessSwitcherGuardTest, StopWithoutARunningGuardSendsNothing) {
    guard_.stop();
    EXPECT_TRUE(processes_.requests.empty());

    ASSERT_TRUE(guard_.start());
    // Now a child exists but has already ended, so stop() has to check that before it terminates
    // anything.
    processes_.children[0]->running = false;
    guard_.stop();
    EXPECT_EQ(processes_.children[0]->terminations, 0);
    EXPECT_FALSE(guard_.isRunning());
}

// The system's own launcher, with an executable that is no longer where the kernel says.
TEST_F(ProcessSwitcherGuardTest, AnExecutableThatCannotBeLaunchedIsLoggedNotFatal) {
    testing::TemporaryDirectory directory;
    // The link itself exists but its target does not, so the path is known and the failure comes
    // from the launch, not from a missing path as in the case without an executable.
    std::filesystem::create_symlink(directory / "removed", directory / "exe");
    process::SystemProcesses system(directory / "exe");
    ProcessSwitcherGuard guard(system);

    EXPECT_FALSE(guard.start());
    EXPECT_FALSE(guard.isRunning());
    // Stopping after a failed start must be harmless and must not log a second entry.
    guard.stop();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].message, "The guard could not be started: No such file or directory");
}

} // namespace
} // namespace ferrow
