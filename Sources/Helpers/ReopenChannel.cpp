#include "Helpers/ReopenChannel.h"

#include "Foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ferrow {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view answer = "ok\n";
// A same-user client writes its line at once; this only keeps a silent one from holding the
// main thread.
constexpr std::chrono::milliseconds readBound{250};

platform::Log log() {
    return platform::Log("com.ferrow.app", "App");
}

std::optional<sockaddr_un> address(const std::filesystem::path& socket) {
    sockaddr_un result{};
    result.sun_family = AF_UNIX;
    const auto& text = socket.native();
    if (text.empty() || text.size() >= sizeof result.sun_path)
        return std::nullopt;
    std::memcpy(result.sun_path, text.c_str(), text.size() + 1);
    return result;
}

int streamSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool connectTo(int fd, const sockaddr_un& to) {
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (result == -1 && errno == EINTR);
    return result == 0;
}

// Whether some process accepts connections on the socket at `to`.
bool someoneListens(const sockaddr_un& to) {
    const int fd = streamSocket();
    if (fd == -1)
        return false;
    // A full backlog (EAGAIN) still means a listener.
    const bool listens = connectTo(fd, to) || errno == EAGAIN;
    ::close(fd);
    return listens;
}

int remaining(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the descriptor is readable or the deadline passes.
bool waitReadable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, remaining(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Reads up to a newline, the end of the stream, `limit` bytes or the deadline, whichever first.
std::string readLine(int fd, std::size_t limit, Clock::time_point deadline) {
    std::string text;
    char buffer[128];
    while (text.size() < limit && (text.empty() || text.back() != '\n')) {
        if (!waitReadable(fd, deadline))
            break;
        const auto count = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (count == -1 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// Not the file helpers' writeAll: a peer that has gone must fail the send, not raise SIGPIPE.
bool sendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const auto count = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (count == -1 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace

std::unique_ptr<ReopenListener> ReopenListener::listen(std::filesystem::path socket,
                                                       Handler handler, PeerUser peerUser) {
    const auto to = address(socket);
    if (!to) {
        log().error("No reopen socket: the path is too long: " + socket.string());
        return nullptr;
    }
    const int fd = streamSocket();
    if (fd == -1)
        return nullptr;
    const auto bind = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&*to), sizeof *to) == 0;
    };
    bool bound = bind();
    if (!bound && errno == EADDRINUSE) {
        struct stat found {};
        // Only a socket nobody answers on is removed; any other file there is left alone.
        if (::lstat(socket.c_str(), &found) == 0 && S_ISSOCK(found.st_mode) &&
            !someoneListens(*to) && ::unlink(socket.c_str()) == 0)
            bound = bind();
    }
    struct stat made {};
    if (!bound || ::chmod(socket.c_str(), 0600) != 0 || ::lstat(socket.c_str(), &made) != 0 ||
        ::listen(fd, 8) != 0) {
        log().error("No reopen socket at " + socket.string() + ": " + std::strerror(errno));
        if (bound)
            ::unlink(socket.c_str());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ReopenListener>(new ReopenListener(
        std::move(socket), fd, made.st_ino, std::move(handler), std::move(peerUser)));
}

ReopenListener::ReopenListener(std::filesystem::path socket, int descriptor, ino_t inode,
                               Handler handler, PeerUser peerUser)
    : socket_(std::move(socket)), descriptor_(descriptor), inode_(inode),
      handler_(std::move(handler)), peerUser_(std::move(peerUser)) {}

ReopenListener::~ReopenListener() {
    ::close(descriptor_);
    // Only our own socket: a later instance may have put its own there.
    struct stat found {};
    if (::lstat(socket_.c_str(), &found) == 0 && S_ISSOCK(found.st_mode) && found.st_ino == inode_)
        ::unlink(socket_.c_str());
}

void ReopenListener::acceptPending() {
    for (;;) {
        const int connection =
            ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection == -1) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        serve(connection);
    }
}

void ReopenListener::serve(int connection) {
    const auto user = peerUser_ ? peerUser_(connection) : std::nullopt;
    if (!user || *user != ::geteuid()) {
        ::close(connection);
        return;
    }
    // One byte past the limit tells an oversized message from one that just fits.
    const auto request = ReopenRequest::parse(
        readLine(connection, ReopenRequest::maximumLength + 1, Clock::now() + readBound));
    if (!request) {
        ::close(connection);
        return;
    }
    // A second launch that gave up waiting has already told its user Ferrow runs: nothing
    // opens behind its back.
    const bool answered = sendAll(connection, answer);
    ::close(connection);
    if (answered && handler_)
        handler_(*request);
}

std::optional<uid_t> ReopenListener::credentialsUser(int connection) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

std::filesystem::path reopenSocket(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "instance.socket";
}

bool sendReopenRequest(const std::filesystem::path& socket, const ReopenRequest& request,
                       std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    const auto to = address(socket);
    if (!to)
        return false;
    const int fd = streamSocket();
    if (fd == -1)
        return false;
    const bool answered = connectTo(fd, *to) && sendAll(fd, request.message()) &&
                          readLine(fd, answer.size(), deadline) == answer;
    ::close(fd);
    return answered;
}

} // namespace ferrow
