// The executable as a user starts it: without a display, and on a private X server until a
// termination signal.
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ferrow {
namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> environment(const testing::TemporaryDirectory& home,
                                               const std::string& display) {
    // Qt's session-bus lookup leaves memory that the leak checker would report at exit.
    return {{"DISPLAY", display},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"ASAN_OPTIONS", "detect_leaks=0"}};
}

TEST(FerrowExecutable, WithoutADisplaySaysSoInOneLineAndEndsWithStatusOne) {
    testing::TemporaryDirectory home;
    testing::ChildProcess ferrow(FERROW_EXECUTABLE, {}, environment(home, ""));
    EXPECT_EQ(ferrow.readRemainingErrors(), "Ferrow needs an X11 display; set DISPLAY\n");
    const int status = ferrow.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

class FerrowOnAServer : public ::testing::TestWithParam<int> {};

TEST_P(FerrowOnAServer, ATerminationSignalStopsItCleanly) {
    testing::XServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    testing::TemporaryDirectory home;
    testing::ChildProcess ferrow(FERROW_EXECUTABLE, {}, environment(home, server.display()));
    const auto data = home / "data" / "com.ferrow.app";
    // Up once the instance lock is held.
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            const int fd = ::open((data / "instance.lock").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            return held;
        },
        10s));

    ferrow.kill(GetParam());
    const int status = ferrow.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(data / "habits.json"));
    const int fd = ::open((data / "instance.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock is released";
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Signals, FerrowOnAServer, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return info.param == SIGTERM  ? std::string("Terminate")
                                    : info.param == SIGINT ? std::string("Interrupt")
                                                           : std::string("HangUp");
                         });

} // namespace
} // namespace ferrow
