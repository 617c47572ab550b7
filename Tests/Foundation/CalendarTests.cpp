/*
 * Checks local hours, day starts and day numbers at the edges of time zone rules, and the reading
 * and writing of internet date text. The day table turns text into a date, asks a calendar of the
 * named zone, and writes the start of day back as UTC text, so it relies on the formatter tested
 * further down. The TZ variable belongs to the whole process; the test that sets it restores it
 * before it ends.
 */
#include "Foundation/Calendar.h"
#include "Foundation/ISO8601.h"
#include "Tests/Support/DateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace ferrow::platform;
using ferrow::testing::dateFrom;

namespace {

// Brazil's old rule: clocks went from 00:00 to 01:00 on the first Sunday of October.
constexpr const char* midnightGapZone = "<-03>3<-02>,M10.1.0/0,M2.3.0/0";
// Clocks go back from 01:00 to 00:00 on the third Sunday of February: midnight comes twice.
constexpr const char* doubleMidnightZone = "<-03>3<-02>,M10.1.0/0,M2.3.0/1";

// The instant and the start of day are UTC text, while the hour and day number are local. The day
// counts calendar dates, not spans of 24 hours: 23:01 UTC on 31 March 2024 is 00:01 on 1 April in
// London, so its number is 19814, not 19813.
struct LocalCase {
    const char* zone;
    const char* instant;
    int hour;
    const char* startOfDay;
    std::int64_t day;
};

// GoogleTest prints a failing parameter through this function instead of dumping its bytes. It is
// found by argument lookup, so it must stay in the namespace of the type.
void PrintTo(const LocalCase& c, std::ostream* os) {
    *os << c.zone << " " << c.instant;
}

class CalendarLocalTime : public ::testing::TestWithParam<LocalCase> {};

} // namespace

TEST_P(CalendarLocalTime, GivesHourStartOfDayAndDayNumberInItsZone) {
    const auto& c = GetParam();
    Calendar calendar(c.zone);
    Date date = dateFrom(c.instant);
    EXPECT_EQ(calendar.hour(date), c.hour);
    // The formatter returns an optional, so a start of day it cannot write fails the comparison
    // instead of being dereferenced.
    EXPECT_EQ(iso8601::format(calendar.startOfDay(date)), c.startOfDay);
    EXPECT_EQ(calendar.daysSince1970(date), c.day);
}

// In the two rule strings a positive offset lies west of UTC, so 3 means UTC-3. On the day with
// two midnights the first falls at 02:00 UTC and the second at 03:00 UTC. The instant 03:30 UTC is
// 00:30 after the second one, yet its day starts at 02:00, the first.
INSTANTIATE_TEST_SUITE_P(
    ChangeDays, CalendarLocalTime,
    ::testing::Values(
        // London springs forward at 01:00 UTC on 31 March 2024: a 23-hour day.
        LocalCase{"Europe/London", "2024-03-30T23:59:00Z", 23, "2024-03-30T00:00:00Z", 19812},
        LocalCase{"Europe/London", "2024-03-31T00:01:00Z", 0, "2024-03-31T00:00:00Z", 19813},
        LocalCase{"Europe/London", "2024-03-31T01:00:00Z", 2, "2024-03-31T00:00:00Z", 19813},
        LocalCase{"Europe/London", "2024-03-31T22:59:00Z", 23, "2024-03-31T00:00:00Z", 19813},
        LocalCase{"Europe/London", "2024-03-31T23:01:00Z", 0, "2024-03-31T23:00:00Z", 19814},
        // and falls back on 27 October 2024: a 25-hour day with 01:00-01:59 twice.
        LocalCase{"Europe/London", "2024-10-27T00:30:00Z", 1, "2024-10-26T23:00:00Z", 20023},
        LocalCase{"Europe/London", "2024-10-27T01:30:00Z", 1, "2024-10-26T23:00:00Z", 20023},
        LocalCase{"Europe/London", "2024-10-27T23:59:00Z", 23, "2024-10-26T23:00:00Z", 20023},
        LocalCase{"Europe/London", "2024-10-28T00:01:00Z", 0, "2024-10-28T00:00:00Z", 20024},
        // London kept UTC+1 all through 1970: its first local day began an hour before UTC's.
        LocalCase{"Europe/London", "1969-12-31T23:30:00Z", 0, "1969-12-31T23:00:00Z", 0},
        LocalCase{"America/New_York", "2024-03-10T04:59:00Z", 23, "2024-03-09T05:00:00Z", 19791},
        LocalCase{"America/New_York", "2024-03-10T05:01:00Z", 0, "2024-03-10T05:00:00Z", 19792},
        LocalCase{"America/New_York", "2024-03-10T07:00:00Z", 3, "2024-03-10T05:00:00Z", 19792},
        LocalCase{"America/New_York", "2024-03-11T03:59:00Z", 23, "2024-03-10T05:00:00Z", 19792},
        LocalCase{"America/New_York", "2024-11-03T05:30:00Z", 1, "2024-11-03T04:00:00Z", 20030},
        LocalCase{"America/New_York", "2024-11-03T06:30:00Z", 1, "2024-11-03T04:00:00Z", 20030},
        LocalCase{"America/New_York", "2024-11-04T04:59:00Z", 23, "2024-11-03T04:00:00Z", 20030},
        // Where midnight itself is skipped the day starts at 01:00.
        LocalCase{midnightGapZone, "2024-10-06T02:59:59Z", 23, "2024-10-05T03:00:00Z", 20001},
        LocalCase{midnightGapZone, "2024-10-06T12:00:00Z", 10, "2024-10-06T03:00:00Z", 20002},
        LocalCase{doubleMidnightZone, "2024-02-18T12:00:00Z", 9, "2024-02-18T02:00:00Z", 19771},
        LocalCase{doubleMidnightZone, "2024-02-18T03:30:00Z", 0, "2024-02-18T02:00:00Z", 19771},
        LocalCase{"UTC", "1969-12-31T23:59:59Z", 23, "1969-12-31T00:00:00Z", -1},
        LocalCase{"UTC", "1970-01-01T00:00:00Z", 0, "1970-01-01T00:00:00Z", 0}));

// The instant is 23:59:59.75 on 1 January, day 19723. Rounding to the nearest second would give
// hour 0 of day 19724, so fractions have to be rounded down.
TEST(Calendar, FractionsOfASecondBeforeMidnightBelongToThePreviousDay) {
    Calendar calendar("UTC");
    Date justBefore{dateFrom("2024-01-02T00:00:00Z").secondsSince1970 - 0.25};
    EXPECT_EQ(calendar.hour(justBefore), 23);
    EXPECT_EQ(calendar.daysSince1970(justBefore), 19723);
}

// Huge values and NaN yield 0 for hour and day, the same answer as midnight on 1 January 1970 in
// UTC, so a caller cannot tell them apart by the result. The start of day hands an unusable date
// back unchanged.
TEST(Calendar, DatesBeyondTheLibrarysRangeGiveNeutralAnswers) {
    Calendar calendar("Europe/London");
    for (double seconds : {1e300, -1e300, std::nan("")}) {
        EXPECT_EQ(calendar.hour(Date{seconds}), 0);
        EXPECT_EQ(calendar.daysSince1970(Date{seconds}), 0);
    }
    EXPECT_EQ(calendar.startOfDay(Date{1e300}), Date{1e300});
}

TEST(Calendar, LeavesTheProcessZoneAsItFoundIt) {
    const char* before = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    std::string saved = before ? before : "";
    ::setenv("TZ", "America/New_York", 1);
    // The result does not matter here; the call is made for what it might leave behind in the
    // process.
    Calendar("Europe/London").hour(dateFrom("2024-06-01T12:00:00Z"));
    EXPECT_STREQ(std::getenv("TZ"), "America/New_York");
    // Noon UTC in June is 8 in New York and 13 in London, so a London zone left in place would
    // show up as 13.
    EXPECT_EQ(Calendar::current().hour(dateFrom("2024-06-01T12:00:00Z")), 8);
    // A null pointer means the variable was not set at all, which differs from an empty value, so
    // it is removed instead of being set to an empty string.
    if (before) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
}

// Neighbouring threads use different zones at the same time. A zone switched for the whole process
// would now and then give 8 where 13 is due, or the reverse.
TEST(Calendar, CalendarsOfDifferentZonesAnswerCorrectlyFromManyThreads) {
    Date noon = dateFrom("2024-06-01T12:00:00Z");
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of a vector that is never resized, so no lock is needed.
        threads.emplace_back([&, t] {
            Calendar calendar(t % 2 ? "Europe/London" : "America/New_York");
            int expected = t % 2 ? 13 : 8;
            for (int i = 0; i < 200; ++i)
                wrong[t] += calendar.hour(noon) != expected;
        });
    }
    // All threads must be joined before the counts are compared, both to have them complete and to
    // avoid reading while a thread still writes.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

// Without seconds the text must be refused.
struct TextCase {
    const char* text;
    std::optional<double> seconds;
};

// The quotes make leading and trailing spaces visible, which are all that sets some of the refused
// texts apart.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class InternetDateParsing : public ::testing::TestWithParam<TextCase> {};

TEST_P(InternetDateParsing, AcceptsOnlyWholeSecondsWithAZoneOrOffset) {
    auto parsed = iso8601::parse(GetParam().text);
    // Stops the test on a mismatch, so that below both values exist and the expected one can be
    // dereferenced.
    ASSERT_EQ(parsed.has_value(), GetParam().seconds.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->secondsSince1970, *GetParam().seconds);
    }
}

// The first three texts name one instant: 02:00 at +01:00 and 20:00 the evening before at -05:00
// are both 01:00 UTC. The limits on the year apply after the offset is taken off: the first minute
// of year 0 at +00:01 falls before that year in UTC and is refused, as is the end of 9999 at
// -00:01.
INSTANTIATE_TEST_SUITE_P(Forms, InternetDateParsing,
                         ::testing::Values(TextCase{"2024-03-31T01:00:00Z", 1711846800},
                                           TextCase{"2024-03-31T02:00:00+01:00", 1711846800},
                                           TextCase{"2024-03-30T20:00:00-05:00", 1711846800},
                                           TextCase{"1969-12-31T23:59:59Z", -1},
                                           TextCase{"2024-02-29T00:00:00Z", 1709164800},
                                           TextCase{"0000-01-01T00:00:00Z", -62167219200},
                                           TextCase{"9999-12-31T23:59:59Z", 253402300799},
                                           TextCase{"2023-02-29T00:00:00Z", std::nullopt},
                                           TextCase{"2024-03-31T01:00:00.5Z", std::nullopt},
                                           TextCase{"2024-03-31T01:00:00.000Z", std::nullopt},
                                           TextCase{"2024-03-31 01:00:00Z", std::nullopt},
                                           TextCase{" 2024-03-31T01:00:00Z", std::nullopt},
                                           TextCase{"2024-03-31T01:00:00Z ", std::nullopt},
                                           TextCase{"2024-03-31T01:00:00", std::nullopt},
                                           TextCase{"2024-03-31T24:00:00Z", std::nullopt},
                                           TextCase{"2024-03-31T23:60:00Z", std::nullopt},
                                           TextCase{"2024-03-31T23:59:60Z", std::nullopt},
                                           TextCase{"2024-13-01T00:00:00Z", std::nullopt},
                                           TextCase{"2024-00-01T00:00:00Z", std::nullopt},
                                           TextCase{"2024-1-01T00:00:00Z", std::nullopt},
                                           TextCase{"+2024-03-31T01:00:00Z", std::nullopt},
                                           TextCase{"10000-01-01T00:00:00Z", std::nullopt},
                                           TextCase{"2024-03-31T01:00:00+0100", std::nullopt},
                                           TextCase{"2024-03-31T01:00:00+24:00", std::nullopt},
                                           TextCase{"0000-01-01T00:00:00+00:01", std::nullopt},
                                           TextCase{"9999-12-31T23:59:59-00:01", std::nullopt},
                                           TextCase{"", std::nullopt}));

// Rounding goes down, not towards zero: -0.5 becomes second -1, the last of 1969, where cutting
// off the fraction would give 1970. The range runs from the start of year 0 up to, but not
// including, the start of year 10000, so 253402300799.5 can still be written and 253402300800
// cannot.
TEST(InternetDateFormatting, WritesUTCToWholeSecondsRoundingDown) {
    EXPECT_EQ(iso8601::format(Date{1711846800.999}), "2024-03-31T01:00:00Z");
    EXPECT_EQ(iso8601::format(Date{-0.5}), "1969-12-31T23:59:59Z");
    EXPECT_EQ(iso8601::format(Date{-62167219200}), "0000-01-01T00:00:00Z");
    EXPECT_EQ(iso8601::format(Date{253402300799.5}), "9999-12-31T23:59:59Z");
    EXPECT_EQ(iso8601::format(Date{253402300800}), std::nullopt);
    EXPECT_EQ(iso8601::format(Date{-62167219201}), std::nullopt);
    EXPECT_EQ(iso8601::format(Date{std::nan("")}), std::nullopt);
    EXPECT_EQ(iso8601::format(Date{INFINITY}), std::nullopt);
}
