#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace palem::engine {

// How the update traffic goes out. Verification of the server is never lowered: the only choice
// is which certificate authorities are trusted, the system's unless a test hands its own.
struct TransferSettings {
    std::string userAgent;
    // Test-only: a PEM file of the authorities to trust instead of the system's.
    std::optional<std::filesystem::path> certificateAuthorities;
    // The whole transfer; none for archives, whose size is the feed's to say.
    std::optional<std::chrono::seconds> totalTimeout = std::chrono::seconds(30);
    // A transfer that moves less than a kibibyte a second for this long is given up.
    std::chrono::seconds stallTimeout{30};
};

// One GET over HTTPS with libcurl: https only, for the request and each of at most five
// redirects; the server's certificate and name verified. Blocking; off the main thread.
class HttpsTransfer {
public:
    static constexpr long largestRedirectCount = 5;

    enum class Outcome {
        completed,
        network,   // unreachable, refused, not trusted, an error status, a redirect elsewhere
        truncated, // the server closed before the length it announced
        tooLarge,  // more than the byte limit came, or was announced
        refused,   // the sink refused the bytes
        cancelled,
    };
    struct Result {
        Outcome outcome = Outcome::network;
        std::string description;
        std::int64_t bytes = 0;
    };
    // Answers false to stop the transfer (a failed write).
    using Sink = std::function<bool(const char* bytes, std::size_t count)>;

    static Result get(const std::string& url, const TransferSettings& settings,
                      std::int64_t byteLimit, const Sink& sink,
                      const std::atomic<bool>* cancelled = nullptr);
};

} // namespace palem::engine
