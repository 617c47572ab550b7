/*
 * Keeps one sample per calendar day of switches, shown and hits, and derives from them when to
 * rest. recording() adds to the samples, week() sums the recent ones, and updatingRest() starts a
 * rest from that sum or ends one. Nothing is stored here: changes are made to a copy of the data,
 * which the caller has to keep.
 */
#include "Engine/Learning/AccuracyMonitor.h"

#include <algorithm>
#include <limits>

namespace ferrow::AccuracyMonitor {

namespace {

constexpr std::int64_t weekDays = 7;
constexpr std::int64_t keptDays = 30;
constexpr std::int64_t minimumShown = 20;
constexpr double minimumHitRate = 0.5;
constexpr double restSeconds = 604800;

// Counts from an edited file can be anything; a sum must never overflow.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Only operands of the same sign can overflow, so the sign of b tells which end was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

} // namespace

std::int64_t day(Date date, const platform::Calendar& calendar) {
    return calendar.daysSince1970(date);
}

WeekAccuracy week(const HabitData& data, Date now, const platform::Calendar& calendar) {
    std::int64_t today = day(now, calendar);
    WeekAccuracy sums;
    for (const auto& sample : data.samples) {
        // With today at 100, days 94 to 100 count; samples dated ahead of today are left out.
        if (sample.day <= today - weekDays || sample.day > today)
            continue;
        sums.shown = saturatingAdd(sums.shown, sample.shown);
        sums.hits = saturatingAdd(sums.hits, sample.hits);
        sums.switches = saturatingAdd(sums.switches, sample.switches);
    }
    return sums;
}

bool isResting(const HabitData& data) {
    return data.restingSince.has_value();
}

HabitData recording(bool shown, bool hit, Date at, HabitData data,
                    const platform::Calendar& calendar) {
    std::int64_t today = day(at, calendar);
    std::int64_t shownCount = shown ? 1 : 0;
    // A hit without shown adds no hit, though the switch still counts.
    std::int64_t hitCount = shown && hit ? 1 : 0;
    auto& samples = data.samples;
    auto found = std::find_if(samples.begin(), samples.end(),
                              [today](const AccuracySample& s) { return s.day == today; });
    if (found == samples.end()) {
        samples.push_back({today, shownCount, hitCount, 1});
    } else {
        found->switches = saturatingAdd(found->switches, 1);
        found->shown = saturatingAdd(found->shown, shownCount);
        found->hits = saturatingAdd(found->hits, hitCount);
    }
    // With today at 100, day 70 stays and day 69 goes.
    std::erase_if(samples, [today](const AccuracySample& s) { return s.day < today - keptDays; });
    std::stable_sort(
        samples.begin(), samples.end(),
        [](const AccuracySample& a, const AccuracySample& b) { return a.day < b.day; });
    return data;
}

HabitData updatingRest(HabitData data, Date now, bool enabled, const platform::Calendar& calendar) {
    if (!enabled) {
        // The samples stay, so enabling again can start a rest at once.
        data.restingSince.reset();
        return data;
    }
    if (!data.restingSince) {
        auto sums = week(data, now, calendar);
        // The minimum also keeps the division from zero. Of 20 shown, 9 hits (0.45) start a rest,
        // 10 do not.
        if (sums.shown >= minimumShown && double(sums.hits) / double(sums.shown) < minimumHitRate) {
            data.restingSince = now;
        }
        return data;
    }
    if (now.secondsSince(*data.restingSince) >= restSeconds) {
        data.restingSince.reset();
        // Without this, the samples from before the rest could start another at the next call.
        data.samples.clear();
    }
    return data;
}

} // namespace ferrow::AccuracyMonitor
