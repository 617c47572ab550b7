#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace palem::engine {

// Unpacks a .tar.gz of an installed tree with libarchive's secure extraction into a folder of
// its own: no absolute names, no "..", nothing written through a link, no link leading out of
// the tree, no hard links, device nodes, pipes or sockets. Nothing is ever written outside the
// destination. Blocking; off the main thread.
class ArchiveUnpacker {
public:
    // Bounds that no real tree of the application comes near.
    static constexpr std::uint64_t largestEntryCount = 100'000;
    static constexpr std::uint64_t largestUnpackedSize = 4ull * 1024 * 1024 * 1024;

    enum class Outcome { unpacked, rejected, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        std::string description;
    };

    // The destination must exist and be empty.
    static Result unpack(const std::filesystem::path& archive,
                         const std::filesystem::path& destination,
                         const std::atomic<bool>* cancelled = nullptr);
};

} // namespace palem::engine
