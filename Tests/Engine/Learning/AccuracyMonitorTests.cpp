/*
 * Checks how the accuracy of suggestions is tallied by local day, summed over a week and used to
 * decide when a rest begins and ends. The functions take a HabitData and return an altered one, so
 * a test can feed one result into the next call. recording() files a switch under its day in the
 * samples, week() sums the recent ones, and updatingRest() sets or clears restingSince from such
 * sums and the time passed.
 */
#include "Engine/Learning/AccuracyMonitor.h"
#include "Tests/Support/DateText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ferrow;
using ferrow::testing::dateFrom;

namespace {

// In summer London's midnight falls at 23:00 UTC, and the clock changes give one day of 23 hours
// and one of 25.
const platform::Calendar london("Europe/London");
const Date now = dateFrom("2024-06-03T09:00:00Z");
// Days are counted from 1 January 1970 as day 0; samples carry this number, not a date.
const std::int64_t today = 19877; // 3 June 2024
constexpr double week = 604800;

HabitData withSamples(std::vector<AccuracySample> samples) {
    HabitData data = HabitData::fresh(now);
    data.samples = std::move(samples);
    return data;
}

struct SameDayCase {
    const char* first;
    const char* second;
    bool sameDay;
};

void PrintTo(const SameDayCase& c, std::ostream* os) {
    *os << c.first << " " << c.second;
}

class AccuracyDays : public ::testing::TestWithParam<SameDayCase> {};

} // namespace

// The second switch joins the first one's sample when both fall on one local day; otherwise it
// gets its own, which sorts last because its day is later.
TEST_P(AccuracyDays, CountsSwitchesOnTheirLocalDay) {
    const auto& c = GetParam();
    auto data = HabitData::fresh(now);
    data = AccuracyMonitor::recording(true, true, dateFrom(c.first), data, london);
    data = AccuracyMonitor::recording(true, false, dateFrom(c.second), data, london);
    ASSERT_EQ(data.samples.size(), c.sameDay ? 1u : 2u);
    EXPECT_EQ(data.samples.back().day, AccuracyMonitor::day(dateFrom(c.second), london));
}

INSTANTIATE_TEST_SUITE_P(
    London, AccuracyDays,
    ::testing::Values(
        // 23:59 and 00:01 summer time fall on the same UTC day but on two local ones.
        SameDayCase{"2024-06-01T22:59:00Z", "2024-06-01T23:01:00Z", false},
        SameDayCase{"2024-06-01T23:01:00Z", "2024-06-02T22:59:00Z", true},
        SameDayCase{"2024-12-01T23:59:00Z", "2024-12-02T00:01:00Z", false},
        // The 23-hour day of the spring change, and the 25-hour day of the autumn one.
        SameDayCase{"2024-03-31T00:01:00Z", "2024-03-31T22:59:00Z", true},
        SameDayCase{"2024-03-31T22:59:00Z", "2024-03-31T23:01:00Z", false},
        SameDayCase{"2024-10-26T23:01:00Z", "2024-10-27T23:59:00Z", true},
        SameDayCase{"2024-10-27T23:59:00Z", "2024-10-28T00:01:00Z", false}));

TEST(AccuracyWeek, SumsTodayAndTheSixDaysBefore) {
    // The first and last samples lie one day outside the window on either side, and their large
    // counts would show in the sums: 1 + 3 = 4, 1 + 1 = 2 and 2 + 4 = 6.
    auto data = withSamples({{today - 7, 100, 100, 100},
                             {today - 6, 1, 1, 2},
                             {today, 3, 1, 4},
                             {today + 1, 50, 50, 50}});
    EXPECT_EQ(AccuracyMonitor::week(data, now, london), (WeekAccuracy{4, 2, 6}));
}

TEST(AccuracyWeek, NeverOverflowsOnEditedCounts) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
    // Sums stop at the largest value: largest + largest stays largest, while largest + smallest
    // fits and gives -1.
    auto data = withSamples({{today, largest, largest, 5}, {today, largest, smallest, 5}});
    EXPECT_EQ(AccuracyMonitor::week(data, now, london), (WeekAccuracy{largest, -1, 10}));
    data = withSamples({{today, 0, 0, largest}});
    data = AccuracyMonitor::recording(true, true, now, data, london);
    EXPECT_EQ(data.samples[0], (AccuracySample{today, 1, 1, largest}));
}

struct CountCase {
    bool shown;
    bool hit;
    std::int64_t shownAdded;
    std::int64_t hitsAdded;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << "shown " << c.shown << " hit " << c.hit;
}

class AccuracyCounting : public ::testing::TestWithParam<CountCase> {};

// A hit without a shown suggestion adds nothing to the hits, but the last count grows with every
// switch. From {2, 1, 3}, a shown hit gives {3, 2, 4}.
TEST_P(AccuracyCounting, CountsAHitOnlyWithShownSuggestions) {
    const auto& c = GetParam();
    auto fresh = AccuracyMonitor::recording(c.shown, c.hit, now, HabitData::fresh(now), london);
    EXPECT_EQ(fresh.samples, (std::vector<AccuracySample>{{today, c.shownAdded, c.hitsAdded, 1}}));
    auto added =
        AccuracyMonitor::recording(c.shown, c.hit, now, withSamples({{today, 2, 1, 3}}), london);
    EXPECT_EQ(added.samples,
              (std::vector<AccuracySample>{{today, 2 + c.shownAdded, 1 + c.hitsAdded, 4}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AccuracyCounting,
                         ::testing::Values(CountCase{true, true, 1, 1},
                                           CountCase{true, false, 1, 0},
                                           CountCase{false, true, 0, 0},
                                           CountCase{false, false, 0, 0}));

TEST(AccuracyCounting, KeepsThirtyDaysSortedAndAddsToTheFirstSampleOfTheDay) {
    // Out of order and with one day doubled. Recording sorts by day, drops the sample 31 days old,
    // keeps the one 30 days old and the future one, and does not merge the doubles.
    auto data = withSamples({{today + 2, 0, 0, 1},
                             {today - 31, 0, 0, 1},
                             {today - 30, 0, 0, 1},
                             {today - 1, 0, 0, 1},
                             {today - 1, 0, 0, 7}});
    data = AccuracyMonitor::recording(false, false, now, data, london);
    EXPECT_EQ(data.samples, (std::vector<AccuracySample>{{today - 30, 0, 0, 1},
                                                         {today - 1, 0, 0, 1},
                                                         {today - 1, 0, 0, 7},
                                                         {today, 0, 0, 1},
                                                         {today + 2, 0, 0, 1}}));
    // A switch dated a day back goes to the first of that day's two samples, 1 + 1 = 2, and the
    // second stays at 7.
    data = AccuracyMonitor::recording(false, false, now.addingSeconds(-86400), data, london);
    EXPECT_EQ(data.samples[1], (AccuracySample{today - 1, 0, 0, 2}));
    EXPECT_EQ(data.samples[2], (AccuracySample{today - 1, 0, 0, 7}));
}

struct RestStartCase {
    std::int64_t shown;
    std::int64_t hits;
    bool rests;
};

void PrintTo(const RestStartCase& c, std::ostream* os) {
    *os << c.hits << " of " << c.shown;
}

class AccuracyRestStart : public ::testing::TestWithParam<RestStartCase> {};

TEST_P(AccuracyRestStart, RestsAfterTwentyShownRightLessThanHalfTheTime) {
    // Split over two days of the week, so that the sum is what counts.
    auto data =
        withSamples({{today - 6, GetParam().shown - 5, GetParam().hits, 40}, {today, 5, 0, 5}});
    auto updated = AccuracyMonitor::updatingRest(data, now, true, london);
    EXPECT_EQ(AccuracyMonitor::isResting(updated), GetParam().rests);
    if (GetParam().rests) {
        EXPECT_EQ(updated.restingSince, now);
    }
    EXPECT_FALSE(
        AccuracyMonitor::isResting(AccuracyMonitor::updatingRest(data, now, false, london)));
}

// 0 of 19 is too few shown to rest. 9 of 20 is 45% and rests, 10 of 20 is exactly half and does
// not, 19 of 40 is 47.5% and rests.
INSTANTIATE_TEST_SUITE_P(Cases, AccuracyRestStart,
                         ::testing::Values(RestStartCase{19, 0, false}, RestStartCase{20, 9, true},
                                           RestStartCase{20, 10, false},
                                           RestStartCase{40, 19, true}));

TEST(AccuracyRest, LastsSevenDaysThenStartsAfreshWithoutSamples) {
    auto data = withSamples({{today, 30, 0, 30}});
    data.restingSince = now;
    auto before = AccuracyMonitor::updatingRest(data, now.addingSeconds(week - 1), true, london);
    EXPECT_EQ(before, data);
    auto after = AccuracyMonitor::updatingRest(data, now.addingSeconds(week), true, london);
    EXPECT_FALSE(after.restingSince);
    // The samples go with the rest: 0 right of 30 shown would otherwise meet the condition for
    // resting again.
    EXPECT_TRUE(after.samples.empty());
}

TEST(AccuracyRest, EndsAtOnceWhenTurnedOffAndKeepsTheSamples) {
    auto data = withSamples({{today, 30, 0, 30}});
    data.restingSince = now.addingSeconds(-10);
    // Turning off ends the rest after ten seconds. Unlike a rest that runs its full week, this
    // keeps the samples.
    auto off = AccuracyMonitor::updatingRest(data, now, false, london);
    EXPECT_FALSE(off.restingSince);
    EXPECT_EQ(off.samples, data.samples);
}

TEST(AccuracyRest, CountsTheWeekInLocalDaysAcrossTheClockChange) {
    // At 00:30 summer time on 1 April the sample of 25 March (local) is seven days old.
    const Date afterChange = dateFrom("2024-03-31T23:30:00Z");
    // The day number of 1 April 2024, already begun in London while UTC is still on 31 March.
    // Counting in UTC days would put the sample six days back, inside the week, and start a rest.
    const std::int64_t firstOfApril = 19814;
    auto data = withSamples({{firstOfApril - 7, 20, 0, 20}});
    EXPECT_FALSE(AccuracyMonitor::updatingRest(data, afterChange, true, london).restingSince);
    // Now six days back, the 20 shown without a hit count again and the rest starts.
    data.samples[0].day += 1;
    EXPECT_EQ(AccuracyMonitor::updatingRest(data, afterChange, true, london).restingSince,
              afterChange);
}
