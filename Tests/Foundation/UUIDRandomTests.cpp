/*
 * Draws many random UUIDs on one thread, on sixteen threads and across a fork, and checks that
 * none comes twice. The first test also checks the fixed version and variant bits and that the
 * other bits vary.
 */
#include "Foundation/UUID.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ferrow::platform::UUID;

TEST(UUIDRandom, ManyAreDistinctVersionFourWithEveryOtherBitVarying) {
    std::set<UUID> seen;
    // A bit set in both arrays has been seen as 1 and as 0.
    std::array<std::uint8_t, 16> everSet{}, everClear{};
    for (int i = 0; i < 10000; ++i) {
        auto uuid = UUID::random();
        EXPECT_EQ(uuid.bytes[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes[8] >> 6, 2);
        seen.insert(uuid);
        for (std::size_t b = 0; b < 16; ++b) {
            everSet[b] |= uuid.bytes[b];
            everClear[b] |= static_cast<std::uint8_t>(~uuid.bytes[b]);
        }
    }
    EXPECT_EQ(seen.size(), 10000u);
    for (std::size_t b = 0; b < 16; ++b) {
        // Leaves out the bits that are fixed: the top four of byte 6, always 4, and the top two of
        // byte 8, always binary 10.
        std::uint8_t fixed = b == 6 ? 0xF0 : b == 8 ? 0xC0 : 0x00;
        EXPECT_EQ(everSet[b] & everClear[b] & ~fixed, 0xFF & ~fixed) << "byte " << b;
    }
}

TEST(UUIDRandom, ThreadsDrawNoCommonIdentifiers) {
    constexpr int threads = 16, each = 2000;
    std::mutex mutex;
    std::set<UUID> seen;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            std::vector<UUID> drawn;
            for (int i = 0; i < each; ++i)
                drawn.push_back(UUID::random());
            std::lock_guard lock(mutex);
            seen.insert(drawn.begin(), drawn.end());
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(seen.size(), std::size_t(threads * each));
}

// A generator's state copied into a forked child would repeat the parent's next identifiers.
TEST(UUIDRandom, AForkedChildDoesNotRepeatItsParent) {
    // Draws once before the fork, so any state set up by the first draw is there to be copied.
    UUID::random();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto uuid = UUID::random();
        auto written = ::write(fds[1], uuid.bytes.data(), uuid.bytes.size());
        ::_exit(written == 16 ? 0 : 1);
    }
    ::close(fds[1]);
    auto mine = UUID::random();
    UUID childs;
    // The parent's write end is closed by now, so if the child dies without writing, this read
    // returns 0 instead of blocking.
    auto n = ::read(fds[0], childs.bytes.data(), childs.bytes.size());
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(n, 16);
    EXPECT_NE(childs, mine);
}
