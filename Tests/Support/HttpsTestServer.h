#pragma once

#include "Tests/Support/TemporaryDirectory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ferrow::testing {

// What the server answers for one path.
struct TestResponse {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Announces the whole body but closes the connection after this many bytes of it.
    std::optional<std::size_t> closeAfter;
    // Without a length the body ends where the connection does.
    bool announcesLength = true;
};

// An HTTPS server on 127.0.0.1 (a port the system picks) with a self-signed certificate it makes
// itself, answering from a table of paths, one connection at a time, each closed after its
// answer. Beside it a plain-HTTP listener that only counts the requests reaching it, so that a
// test can show none ever does. Unknown paths are 404.
class HttpsTestServer {
public:
    HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;
    ~HttpsTestServer();

    void serve(const std::string& path, TestResponse response);

    std::string url(std::string_view path) const;
    std::string plainURL(std::string_view path) const;
    // The certificate, as a PEM file of authorities to trust.
    const std::filesystem::path& certificateFile() const { return certificateFile_; }

    int requestCount() const;
    int requestCount(const std::string& path) const;
    int plainRequestCount() const { return plainRequests_.load(); }
    std::vector<std::string> userAgents() const;

    // A port on 127.0.0.1 that nothing listens on (it was bound and closed).
    static std::uint16_t closedPort();

private:
    struct Tls;

    void run();
    void answer(int client);

    TemporaryDirectory folder_;
    std::filesystem::path certificateFile_;
    std::unique_ptr<Tls> tls_;
    int listener_ = -1;
    int plainListener_ = -1;
    std::uint16_t port_ = 0;
    std::uint16_t plainPort_ = 0;
    mutable std::mutex mutex_;
    // Shared, so that answering a large body copies nothing.
    std::map<std::string, std::shared_ptr<const TestResponse>> responses_;
    std::map<std::string, int> requests_;
    std::vector<std::string> userAgents_;
    std::atomic<int> plainRequests_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// An Ed25519 key pair made with OpenSSL, signing as the update server's maker does.
class TestSigningKey {
public:
    TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;
    ~TestSigningKey();

    // Base64 of the 32-byte public key.
    std::string publicKeyBase64() const;
    // Base64 of the 64-byte signature.
    std::string sign(std::string_view data) const;

private:
    void* key_ = nullptr;
};

} // namespace ferrow::testing
