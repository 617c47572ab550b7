#pragma once

#include "Helpers/ReopenRequest.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace ferrow {

// The running instance's end of the reopen socket: a Unix stream socket beside the instance
// lock, mode 0600, that takes one request per connection from the same user only. Its
// descriptor is watched by the main loop; acceptPending then handles what has arrived, on the
// main thread. Destroying it removes the socket.
class ReopenListener {
public:
    using Handler = std::function<void(const ReopenRequest&)>;
    // The user id of the process at the other end of a connection; none when it cannot be read.
    using PeerUser = std::function<std::optional<uid_t>(int connection)>;

    // None when the socket cannot be made, or when another process listens on it: a socket
    // left behind is replaced only once nobody answers on it.
    static std::unique_ptr<ReopenListener> listen(std::filesystem::path socket, Handler handler,
                                                  PeerUser peerUser = credentialsUser);
    ReopenListener(const ReopenListener&) = delete;
    ReopenListener& operator=(const ReopenListener&) = delete;
    ~ReopenListener();

    int descriptor() const { return descriptor_; }
    // Takes every waiting connection: one from another user, or with a message that is not a
    // request, is closed unanswered; a request is answered "ok" and then handed to the handler,
    // unless its sender has stopped waiting for the answer.
    void acceptPending();

    // The kernel's record of the peer (SO_PEERCRED).
    static std::optional<uid_t> credentialsUser(int connection);

private:
    ReopenListener(std::filesystem::path socket, int descriptor, ino_t inode, Handler handler,
                   PeerUser peerUser);
    void serve(int connection);

    std::filesystem::path socket_;
    int descriptor_;
    ino_t inode_;
    Handler handler_;
    PeerUser peerUser_;
};

// Where the instance whose data directory this is listens.
std::filesystem::path reopenSocket(const std::filesystem::path& dataDirectory);

// The second launch's end: sends the request and waits at most `bound` for the answer. True only
// when a running instance took it.
bool sendReopenRequest(const std::filesystem::path& socket, const ReopenRequest& request,
                       std::chrono::milliseconds bound);

} // namespace ferrow
