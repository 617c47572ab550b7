/*
 * Exercises the signal watcher at two levels: inside the test process, with signals raised against
 * itself, and in a child program that a signal stops. In the first, the watcher's post sets a flag
 * through the queue's wake-up callback; the test waits for the flag and then runs the queue
 * itself, so the handler runs at a moment the test picks. The child test follows a fixed order
 * over the child's standard streams: "ready", first signal, "stopping", further signals, end of
 * input.
 */
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Process/SignalWatcher.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace ferrow;
using platform::process::SignalWatcher;

namespace {

extern "C" void doNothing(int) {}

// A main queue that tells the test when the watcher's thread has posted to it.
class SignalWatcherTest : public ::testing::Test {
protected:
    SignalWatcherTest() {
        queue.setWakeUp([this] {
            std::lock_guard lock(mutex);
            posted = true;
            woken.notify_all();
        });
    }

    // A post that came before the call still counts, because the predicate is tested before
    // sleeping. The flag is never reset, so this reports only the first post of a test.
    bool waitForPost() {
        std::unique_lock lock(mutex);
        return woken.wait_for(lock, std::chrono::seconds(30), [this] { return posted; });
    }

    // Declared before the queue and so destroyed after it: the wake-up callback that the queue
    // holds uses the mutex, the condition and the flag.
    std::mutex mutex;
    std::condition_variable woken;
    bool posted = false;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
};

} // namespace

// raise() runs the handler before it returns, so every signal is in the watcher's pipe by then;
// destroying the watcher reads the pipe to its end, so anything posted for them is queued.
TEST_F(SignalWatcherTest, BurstOfSignalsRunsTheHandlerOnceWithTheFirst) {
    std::vector<int> handled;
    {
        SignalWatcher watcher(queue, [&](int signal) { handled.push_back(signal); });
        for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGTERM, SIGHUP})
            ASSERT_EQ(std::raise(signal), 0);
        ASSERT_TRUE(waitForPost());
        queue.runPending();
        EXPECT_EQ(handled, std::vector<int>{SIGHUP});
        // Raised inside the block because the watcher still catches SIGTERM here; the default
        // disposition would end the test process.
        std::raise(SIGTERM);
    }
    EXPECT_TRUE(queue.isEmpty()) << "later signals post nothing";
    EXPECT_EQ(handled, std::vector<int>{SIGHUP});
}

TEST_F(SignalWatcherTest, JobStillQueuedWhenTheWatcherGoesDoesNothing) {
    bool handled = false;
    {
        SignalWatcher watcher(queue, [&](int) { handled = true; });
        std::raise(SIGINT);
        // Proves that a job was posted, so that the unset flag below means the job did nothing
        // rather than that there was none.
        ASSERT_TRUE(waitForPost());
    }
    queue.runPending();
    EXPECT_FALSE(handled);
}

TEST_F(SignalWatcherTest, GoingPutsBackTheDispositionsItFoundAndAllowsTheNext) {
    struct sigaction own {};
    own.sa_handler = doNothing;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &own, &before), 0);
    {
        SignalWatcher watcher(queue, [](int) {});
        EXPECT_THROW(SignalWatcher(queue, [](int) {}), std::logic_error);
    }
    // The next call does two things: it puts back the runner's own SIGHUP disposition and reads
    // what the watcher left.
    struct sigaction after {};
    ::sigaction(SIGHUP, &before, &after);
    EXPECT_EQ(after.sa_handler, doNothing);
    EXPECT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
    // Passes by not throwing: a second watcher is refused only while the first exists.
    SignalWatcher next(queue, [](int) {});
}

namespace {

struct StopCase {
    const char* name;
    int first;
    // Sent while the stop runs.
    std::vector<int> more;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase.
void PrintTo(const StopCase& row, std::ostream* out) {
    *out << row.name;
}

class SignalStopTest : public ::testing::TestWithParam<StopCase> {};

} // namespace

// A real process: the change it made reaches the disk only through the flush on its stop path.
TEST_P(SignalStopTest, StopRunsOnceExitsZeroAndLeavesTheChangeOnDisk) {
    const auto& row = GetParam();
    ferrow::testing::TemporaryDirectory folder;
    auto file = folder / "defaults.json";
    ferrow::testing::ChildProcess app(FERROW_PROGRAM_SettingsWriter,
                                      {file.string(), "--until-signal"}, {});
    ASSERT_EQ(app.readOutputLine(), "ready\n") << app.readRemainingErrors();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the change waits to be coalesced";

    app.kill(row.first);
    // Once this line is read the child is inside its handler, blocked on its input, so the signals
    // that follow are sent during the stop.
    EXPECT_EQ(app.readOutputLine(), "stopping " + std::to_string(row.first) + "\n");
    for (int signal : row.more)
        app.kill(signal);
    // End of input releases the child's wait; a second stop would show as another line in the
    // output read next.
    app.closeInput();
    EXPECT_EQ(app.readRemainingOutput(), "") << "the stop ran once";
    int status = app.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "")
        << app.readRemainingErrors();

    platform::FileUserDefaults reopened(file);
    EXPECT_FALSE(SettingsStore(reopened).current().showTabs);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalStopTest,
    ::testing::Values(
        StopCase{"Terminate", SIGTERM, {}}, StopCase{"Interrupt", SIGINT, {}},
        StopCase{"HangUp", SIGHUP, {}},
        StopCase{"Burst", SIGTERM, {SIGTERM, SIGINT, SIGHUP, SIGTERM, SIGINT, SIGHUP, SIGTERM}}),
    [](const auto& info) { return std::string(info.param.name); });
