// A calendar of a named zone other than the process's must leave the environment alone: other
// threads read it at any time (to start a process, say), and changing it under them is a race.
#include "Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace ferrow::platform {
namespace {

TEST(CalendarConcurrency, ANamedZoneNeverShowsInTheEnvironment) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    ::unsetenv("TZ");

    std::atomic<bool> done = false;
    std::atomic<int> seen = 0;
    std::thread reader([&] {
        while (!done) {
            if (std::getenv("TZ"))
                ++seen;
        }
    });
    const Calendar london("Europe/London");
    int hours = 0;
    for (int i = 0; i < 20000; ++i)
        hours += london.hour(Date::fromSecondsSince1970(1'700'000'000 + i * 3600.0));
    done = true;
    reader.join();

    EXPECT_EQ(seen, 0);
    EXPECT_GT(hours, 0);
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
}

} // namespace
} // namespace ferrow::platform
