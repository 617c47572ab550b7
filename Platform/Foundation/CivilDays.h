/*
 * Converts between calendar dates and day counts with integer arithmetic usable at compile time.
 * Both directions split time into 400-year eras of 146097 days and start the year in March, so a
 * leap day falls at its end. Inputs are not checked, so months and days must already be in range.
 */
#pragma once

#include <cstdint>

namespace ferrow::platform {

// A day of the proleptic Gregorian calendar.
struct CivilDay {
    std::int64_t year;
    unsigned month; // 1 to 12
    unsigned day;   // 1 to 31
};

// Days from 1970-01-01 and back, after H. Hinnant's days_from_civil and civil_from_days.
constexpr std::int64_t daysFromCivil(CivilDay civil) {
    std::int64_t year = civil.year - (civil.month <= 2);
    // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1
    // and yearOfEra 399, never a negative remainder.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    auto yearOfEra = static_cast<unsigned>(year - era * 400);
    unsigned dayOfYear =
        (153 * (civil.month > 2 ? civil.month - 3 : civil.month + 9) + 2) / 5 + civil.day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the days from 0000-03-01 to 1970-01-01; for 2000-03-01, 5 * 146097 - 719468 =
    // 11017.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

constexpr CivilDay civilFromDays(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days so that dividing by 365 cannot run into the next year.
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

constexpr bool isLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned daysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

static_assert(daysFromCivil({1970, 1, 1}) == 0);
static_assert(daysFromCivil({2000, 3, 1}) == 11017);
static_assert(civilFromDays(11017).year == 2000 && civilFromDays(11017).month == 3);
static_assert(civilFromDays(-1).year == 1969 && civilFromDays(-1).day == 31);

} // namespace ferrow::platform
