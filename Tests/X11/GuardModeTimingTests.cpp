// Guard mode ends soon after the process it guards, with a real process on the real clock, so
// this program runs alone (see Tests/CMakeLists.txt). How soon is BM_GuardWake's to measure: a
// whole sanitised executable's exit is too noisy for a tight bound here.
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace ferrow {
namespace {

using namespace std::chrono_literals;

TEST(FerrowExecutable, GuardModeEndsRightAfterTheGuardedProcessAndTakesNoLock) {
    // The median of three runs, so that one slow exit on a loaded machine does not count.
    std::vector<std::chrono::steady_clock::duration> spans;
    for (int run = 0; run < 3; ++run) {
        testing::TemporaryDirectory home;
        testing::ChildProcess sleeper("/bin/sleep", {"30"}, {});
        testing::ChildProcess guard(
            FERROW_EXECUTABLE, {"--guard", std::to_string(sleeper.pid())},
            {{"XDG_DATA_HOME", (home / "data").string()}, {"ASAN_OPTIONS", "detect_leaks=0"}});
        // Still waiting while the process lives.
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(::waitpid(guard.pid(), nullptr, WNOHANG), 0);

        const auto killed = std::chrono::steady_clock::now();
        sleeper.kill(SIGKILL);
        sleeper.wait();
        const int status = guard.wait();
        spans.push_back(std::chrono::steady_clock::now() - killed);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(std::filesystem::exists(home / "data" / "com.ferrow.app" / "instance.lock"));
    }
    std::sort(spans.begin(), spans.end());
    EXPECT_LT(spans[1], 1s);
}

} // namespace
} // namespace ferrow
