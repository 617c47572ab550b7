/*
 * Has eight threads ask one cache for the same formatter fifty times each, then checks that their
 * last answers are one object and write the same text.
 */
#include "Helpers/Palem/DateFormatterCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace palem {
namespace {

using ferrow::platform::Date;

constexpr Date sample = Date::fromSecondsSince1970(1719837000);

TEST(DateFormatterCache, ThreadsAskingAtOnceShareOneFormatter) {
    DateFormatterCache cache;
    constexpr int threads = 8;
    std::vector<std::shared_ptr<const DateFormatter>> got(threads);
    std::vector<std::string> written(threads);
    {
        // Each thread writes only its own slot, so the vectors need no lock; leaving this scope
        // joins the threads before the slots are read.
        std::vector<std::jthread> askers;
        for (int index = 0; index < threads; ++index)
            askers.emplace_back([&, index] {
                for (int round = 0; round < 50; ++round) {
                    got[index] = cache.formatter("yyyy-MM-dd HH:mm:ss", "UTC", "en_GB");
                    written[index] = got[index]->string(sample);
                }
            });
    }
    for (int index = 0; index < threads; ++index) {
        EXPECT_EQ(got[index], got[0]);
        EXPECT_EQ(written[index], "2024-07-01 12:30:00");
    }
}

} // namespace
} // namespace palem
