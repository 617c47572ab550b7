// The executable as a user starts it: without a display, and on a private X server until a
// termination signal.
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/InstanceLockWait.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ferrow {
namespace {

using namespace std::chrono_literals;

// Config and data go below the test's own directory, so runs do not share settings, lock or
// socket. The tests rely on the same layout when they look for files under "data" or write
// settings under "config".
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
    // The empty display makes the connection impossible even when the tests themselves run inside
    // a desktop session.
    testing::ChildProcess ferrow(FERROW_EXECUTABLE, {}, environment(home, ""));
    // The errors are read before wait(), so a child with much to say is not left blocked on a full
    // pipe while the test waits for it to end.
    EXPECT_EQ(ferrow.readRemainingErrors(), "Ferrow needs an X11 display; set DISPLAY\n");
    const int status = ferrow.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Up once the instance lock is held.
bool waitForLock(const std::filesystem::path& data) {
    return testing::waitForInstanceLock(data);
}

// How the running app is ended: a termination signal, or its display going away.
constexpr int lostDisplay = 0;

// The parameter is a signal number or lostDisplay; 0 is free for the latter because no signal has
// that number.
class FerrowOnAServer : public ::testing::TestWithParam<int> {};

TEST_P(FerrowOnAServer, ItsOwnStopEndsItCleanlyWithStatusZero) {
    testing::XServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    testing::TemporaryDirectory home;
    testing::ChildProcess ferrow(FERROW_EXECUTABLE, {}, environment(home, server.display()));
    const auto data = home / "data" / "com.ferrow.app";
    // A signal that arrives before the process handles it would kill it by default action, so the
    // test waits for the lock as the sign that the application is up.
    ASSERT_TRUE(waitForLock(data));

    if (GetParam() == lostDisplay) {
        // The lock is taken before Qt connects; the switcher's window shows that it has. Qt's
        // X platform would end the process with status 1 on its own.
        ASSERT_TRUE(testing::waitUntil(
            [&] {
                // xwininfo prints titles in quotes; with the quotes in the search, a longer title
                // that merely contains these words does not match.
                return server.output("xwininfo -root -tree").find("\"Ferrow switcher\"") !=
                       std::string::npos;
            },
            10s));
        server.stopServer();
    } else {
        ferrow.kill(GetParam());
    }
    const auto errors = ferrow.readRemainingErrors();
    const int status = ferrow.wait();
    // A process killed by a signal has no exit status and fails here, so passing means that the
    // application took the signal and ended by itself. WEXITSTATUS has a meaning only after this
    // check.
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ": " << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_TRUE(std::filesystem::exists(data / "habits.json")) << "the stop saved the habits";
    // Opened without O_CREAT, so the lock file has to be there still after the stop; it is the
    // lock that must be gone, not the file.
    const int fd = ::open((data / "instance.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file description, so this fresh one conflicts with a lock held
    // by any other process. LOCK_NB turns such a conflict into an immediate failure where the call
    // would otherwise block.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock is released";
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Endings, FerrowOnAServer,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, lostDisplay),
                         [](const auto& info) {
                             // Gives the cases readable names; GoogleTest would otherwise number
                             // them.
                             return info.param == SIGTERM  ? std::string("Terminate")
                                    : info.param == SIGINT ? std::string("Interrupt")
                                    : info.param == SIGHUP ? std::string("HangUp")
                                                           : std::string("LostDisplay");
                         });

// Two real windows, Ferrow set up as onboarding leaves it, and the keys as a user types them.
class FerrowSwitching : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.failure();
        // The same file that the application finds through XDG_CONFIG_HOME in environment(), so
        // onboarding is already done when it starts.
        platform::FileUserDefaults defaults(home / "config" / "com.ferrow.app" / "defaults.json");
        SettingsStore settings(defaults);
        settings.update([](FerrowSettings& value) { value.hasCompletedOnboarding = true; });
        // The application is another process and sees only what is on disk, so the change has to
        // be written out before it is launched.
        defaults.flush();
        for (const char* name : {"alpha", "beta"}) {
            auto& client = clients.emplace_back(std::make_unique<testing::ChildProcess>(
                FERROW_PROGRAM_XClient,
                std::vector<std::string>{"--window", "--title", std::string(name) + " window",
                                         "--class", std::string(name) + "." + name, "--geometry",
                                         "400x300+100+100"},
                std::map<std::string, std::string>{{"DISPLAY", server.display()}}));
            // The client reports its window's number as a line of output, so reading it also waits
            // until there is a window to report. An empty line means that the client failed, and
            // its errors are shown.
            const auto line = client->readOutputLine();
            ASSERT_FALSE(line.empty()) << client->readRemainingErrors();
            // Parsed as decimal, the default base of stoul. The order of the loop makes windows[0]
            // alpha and windows[1] beta.
            windows.push_back(std::stoul(line));
        }
    }

    std::string hex(unsigned long window) const {
        std::ostringstream text;
        text << "0x" << std::hex << window;
        return text.str();
    }
    std::optional<unsigned long> activeWindow() const {
        auto text = server.output("xprop -root _NET_ACTIVE_WINDOW");
        // The window's number follows "0x" in the output of xprop. Without one there is no active
        // window to name, and the result is empty, which compares unequal to any window.
        auto at = text.find("0x");
        if (at == std::string::npos)
            return std::nullopt;
        return std::stoul(text.substr(at), nullptr, 16);
    }
    // A successful xdotool is not taken as proof: the root property must also name the window
    // within five seconds. The order the windows are activated in is what the switching test
    // depends on.
    bool activate(unsigned long window) const {
        return server.run("xdotool windowactivate --sync " + hex(window) + " >/dev/null 2>&1") ==
                   0 &&
               testing::waitUntil([&] { return activeWindow() == window; }, 5s);
    }

    // Declared first and so destroyed last: the clients are connected to this server and are gone
    // before it is.
    testing::XServer server;
    testing::TemporaryDirectory home;
    std::vector<std::unique_ptr<testing::ChildProcess>> clients;
    std::vector<unsigned long> windows;
};

TEST_F(FerrowSwitching, AQuickTapOfAltTabSwitchesBetweenTwoRealWindows) {
    ASSERT_TRUE(activate(windows[0]));
    testing::ChildProcess ferrow(FERROW_EXECUTABLE, {}, environment(home, server.display()));
    const auto data = home / "data" / "com.ferrow.app";
    ASSERT_TRUE(waitForLock(data));
    // Done with the application already running, so beta is now in front and alpha is the window
    // before it, which a quick tap should bring back.
    ASSERT_TRUE(activate(windows[1]));

    // The shortcut is registered once the application has started; until then a tap changes
    // nothing, so it is tried again.
    const bool switched = testing::waitUntil(
        [&] {
            // Each tap gets half a second to show an effect. The loop ends with the first one that
            // works, since a further tap would switch back to beta.
            server.run("xdotool key alt+Tab >/dev/null 2>&1");
            return testing::waitUntil([&] { return activeWindow() == windows[0]; }, 500ms);
        },
        15s);
    ASSERT_TRUE(switched) << "alpha is in front after a quick Alt-Tab";
    // And back again: the window left is now the previous one.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(server.run("xdotool key alt+Tab >/dev/null 2>&1"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return activeWindow() == windows[1]; }, 5s));

    // The habits are read only after wait() has returned, when the file can no longer be half
    // written.
    ferrow.kill(SIGTERM);
    const int status = ferrow.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The count has to be exactly 2: one tap to alpha and one back to beta. The windows activated
    // through xdotool and the taps tried before the shortcut existed must not add to it.
    std::ifstream in(data / "habits.json");
    std::stringstream habits;
    habits << in.rdbuf();
    // Both switches were counted and saved on the way out.
    EXPECT_NE(habits.str().find("\"switches\":2"), std::string::npos) << habits.str();
}

TEST_F(FerrowSwitching, ASecondInstanceHandsItsRequestToTheFirstAndLeavesItRunning) {
    testing::ChildProcess first(FERROW_EXECUTABLE, {}, environment(home, server.display()));
    const auto data = home / "data" / "com.ferrow.app";
    ASSERT_TRUE(waitForLock(data));
    // The socket is opened once the first has launched.
    ASSERT_TRUE(testing::waitUntil(
        [&] { return std::filesystem::is_socket(data / "instance.socket"); }, 15s));
    // The permissions have to equal 0600, so that only the owner may read or write the socket; any
    // further bit fails the comparison.
    EXPECT_EQ(std::filesystem::status(data / "instance.socket").permissions(),
              std::filesystem::perms(0600));
    // Both processes get the same home, and so the same lock and socket, which is what makes this
    // one the second instance.
    testing::ChildProcess second(FERROW_EXECUTABLE, {}, environment(home, server.display()));
    EXPECT_EQ(second.readRemainingErrors(), "");
    const int status = second.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // With WNOHANG, waitpid returns 0 while the child is still running; had it ended, the call
    // would return its pid instead.
    EXPECT_EQ(::waitpid(first.pid(), nullptr, WNOHANG), 0) << "the first one runs on";
    first.kill(SIGTERM);
    // This is the raw wait status, and 0 stands for both at once: a normal exit, and exit status
    // 0.
    EXPECT_EQ(first.wait(), 0);
    // symlink_status looks at the name itself and does not follow a link, so nothing at all may be
    // left under it.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(data / "instance.socket")))
        << "the socket goes with the instance";
}

// The lock is held, but nothing there takes the request: the second launch says so as it always
// did, and does not wait long for an answer.
TEST(FerrowExecutable, ASecondLaunchThatNobodyAnswersSaysItIsAlreadyRunning) {
    testing::XServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    // listening is read only when socketLeft is true, so the rows cover three situations: no
    // socket, one that is bound, and one that also listens.
    struct Row {
        const char* name;
        bool socketLeft;
        bool listening;
    };
    for (const auto& row : std::vector<Row>{
             {"no socket", false, false},
             {"a socket left behind", true, false},
             {"a hung instance", true, true},
         }) {
        SCOPED_TRACE(row.name);
        testing::TemporaryDirectory home;
        const auto data = home / "data" / "com.ferrow.app";
        std::filesystem::create_directories(data);
        std::filesystem::permissions(data, std::filesystem::perms(0700));
        // The test process plays the first instance by holding the lock. O_CLOEXEC matters here: a
        // lock lives as long as any copy of its descriptor, and the launched program must not
        // inherit one.
        const int lock =
            ::open((data / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        int socket = -1;
        if (row.socketLeft) {
            socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, (data / "instance.socket").c_str());
            // Binding alone creates the socket's file. A connection to a stream socket that does
            // not listen is refused, just as with a file whose owner has gone.
            ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                      0);
            if (row.listening) {
                // Nothing here ever accepts. The kernel still completes connections into the
                // backlog, so the second launch gets through and then waits for an answer that
                // does not come.
                ASSERT_EQ(::listen(socket, 4), 0);
            }
        }
        // Taken before the launch, so the five seconds cover starting the program as well as its
        // wait for an answer.
        const auto start = std::chrono::steady_clock::now();
        testing::ChildProcess second(FERROW_EXECUTABLE, {}, environment(home, server.display()));
        EXPECT_EQ(second.readRemainingErrors(), "Ferrow is already running.\n");
        const int status = second.wait();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "it never hangs";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Still -1 in the row without a socket, where there is nothing to close.
        if (socket != -1)
            ::close(socket);
        ::close(lock);
    }
}

} // namespace
} // namespace ferrow
