// The reopen socket in one process: the listener served from the test's own loop, the client on
// a thread of its own, as a second launch would be.
#include "Helpers/ReopenChannel.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace ferrow;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Kind = ReopenRequest::Kind;

constexpr auto bound = 500ms;

// A socket at `path`: bound and listening, or bound and left without a listener, as a crashed
// instance leaves it.
int boundSocket(const fs::path& path, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::strcpy(to.sun_path, path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    if (listening) {
        EXPECT_EQ(::listen(fd, 4), 0);
    }
    return fd;
}

// Writes the bytes as they are, then reads what comes back until the listener closes.
std::string sendRaw(const fs::path& path, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::strcpy(to.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return "unconnected";
    }
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, 2000) > 0) {
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return answer;
}

class ReopenChannel : public ::testing::Test {
protected:
    std::unique_ptr<ReopenListener>
    listen(ReopenListener::PeerUser peer = ReopenListener::credentialsUser) {
        return ReopenListener::listen(
            socket, [this](const ReopenRequest& request) { handled.push_back(request); },
            std::move(peer));
    }

    // Serves the listener from this thread, as the main loop does, until the client is done.
    template <typename T> T serveWhile(ReopenListener& listener, std::future<T> client) {
        while (client.wait_for(0s) != std::future_status::ready) {
            pollfd entry{listener.descriptor(), POLLIN, 0};
            if (::poll(&entry, 1, 10) > 0)
                listener.acceptPending();
        }
        return client.get();
    }
    bool send(ReopenListener& listener, const ReopenRequest& request) {
        return serveWhile(listener, std::async(std::launch::async, [&] {
                              return sendReopenRequest(socket, request, bound);
                          }));
    }

    ferrow::testing::TemporaryDirectory directory;
    fs::path socket = reopenSocket(directory.path());
    std::vector<ReopenRequest> handled;
};

} // namespace

TEST_F(ReopenChannel, ARequestReachesTheHandlerAndTheSecondLaunchIsAnswered) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    EXPECT_EQ(fs::status(socket).type(), fs::file_type::socket);
    EXPECT_EQ(fs::status(socket).permissions(), fs::perms(0600));
    const std::vector<ReopenRequest> requests{
        {}, {Kind::openSettings}, {Kind::openSettings, SettingsSection::appearance}};
    for (const auto& request : requests) {
        SCOPED_TRACE(request.message());
        EXPECT_TRUE(send(*listener, request));
    }
    EXPECT_EQ(handled, requests);
    listener.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the socket goes with the listener";
}

TEST_F(ReopenChannel, APeerOfAnotherUserIsRefusedUnanswered) {
    struct Row {
        const char* name;
        std::optional<uid_t> peer;
    };
    for (const auto& row : std::vector<Row>{
             {"another user", ::geteuid() + 1},
             {"unreadable credentials", std::nullopt},
         }) {
        SCOPED_TRACE(row.name);
        std::vector<int> asked;
        auto listener = listen([&](int connection) {
            asked.push_back(connection);
            return row.peer;
        });
        ASSERT_TRUE(listener);
        EXPECT_FALSE(send(*listener, {}));
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_TRUE(handled.empty());
    }
}

TEST_F(ReopenChannel, TheKernelsCredentialsNameThisUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(ReopenListener::credentialsUser(pair[0]), ::geteuid());
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(ReopenListener::credentialsUser(-1), std::nullopt);
}

TEST_F(ReopenChannel, AMessageThatIsNotARequestOpensNothingAndIsNotAnswered) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    for (const std::string& bytes : std::vector<std::string>{
             "",
             "\n",
             "reopen",
             "hello\n",
             "open-settings Nonsense\n",
             "reopen\nreopen\n",
             std::string(4096, 'x'),
             "open-settings " + std::string(ReopenRequest::maximumLength, 'A') + "\n",
             std::string("\0\0\0\n", 4),
         }) {
        SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 40)));
        EXPECT_EQ(serveWhile(*listener, std::async(std::launch::async,
                                                   [&] { return sendRaw(socket, bytes); })),
                  "");
    }
    EXPECT_TRUE(handled.empty());
    // And it still takes a good one after them.
    EXPECT_TRUE(send(*listener, {}));
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(ReopenChannel, WithoutAnInstanceThatAnswersTheSecondLaunchGivesUpWithinTheBound) {
    struct Row {
        const char* name;
        // What is at the socket's path; -1 for nothing.
        int (*make)(const fs::path& path);
    };
    for (const auto& row : std::vector<Row>{
             {"no socket", [](const fs::path&) { return -1; }},
             {"a socket nobody listens on",
              [](const fs::path& at) { return boundSocket(at, false); }},
             {"a hung instance", [](const fs::path& at) { return boundSocket(at, true); }},
         }) {
        SCOPED_TRACE(row.name);
        const int made = row.make(socket);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(sendReopenRequest(socket, {}, bound));
        EXPECT_LT(std::chrono::steady_clock::now() - start, bound + 1s) << "never hangs";
        if (made != -1) {
            ::close(made);
            fs::remove(socket);
        }
    }
}

TEST_F(ReopenChannel, ARequestTakenOnlyAfterItsSenderGaveUpOpensNothing) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    // The instance is busy: nobody serves the socket until the sender has given up.
    EXPECT_FALSE(sendReopenRequest(socket, {}, 100ms));
    pollfd entry{listener->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 1000), 1);
    listener->acceptPending();
    EXPECT_TRUE(handled.empty());
}

TEST_F(ReopenChannel, ASocketLeftBehindIsReplacedButALiveOneOrAnotherFileIsKept) {
    // A crashed instance's socket: nobody listens, so it is taken over.
    ::close(boundSocket(socket, false));
    {
        auto listener = listen();
        ASSERT_TRUE(listener);
        EXPECT_TRUE(send(*listener, {}));
    }
    // Another listener on it keeps it.
    {
        const int live = boundSocket(socket, true);
        EXPECT_FALSE(listen());
        EXPECT_EQ(fs::status(socket).type(), fs::file_type::socket);
        ::close(live);
        fs::remove(socket);
    }
    // A file that is not a socket is never removed.
    {
        std::ofstream(socket) << "kept";
        EXPECT_FALSE(listen());
        std::ifstream in(socket);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "kept");
        fs::remove(socket);
    }
    // Nor one whose path the socket address cannot hold.
    socket = directory / std::string(200, 's');
    EXPECT_FALSE(listen());
    EXPECT_FALSE(sendReopenRequest(socket, {}, bound));
}
