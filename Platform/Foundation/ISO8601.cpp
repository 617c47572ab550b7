/*
 * Converts between instants, held as seconds since 1970, and ISO 8601 text, working out civil
 * dates through day counts. Both directions share one range, from the start of year 0000 up to but
 * not including year 10000, so that what is parsed can be written again. Reading checks the layout
 * first, then the range of each field, and only then does arithmetic; unusable input gives an
 * empty optional.
 */
#include "Foundation/ISO8601.h"

#include "Foundation/CivilDays.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ferrow::platform::iso8601 {

namespace {

constexpr std::int64_t secondsPerDay = 86400;
constexpr double firstSecond = double(daysFromCivil({0, 1, 1}) * secondsPerDay);
constexpr double endSecond = double(daysFromCivil({10000, 1, 1}) * secondsPerDay);

// Rounds down for a positive divisor, where C++ division rounds towards zero. One second before
// 1970 must fall on the day before: -1 / 86400 gives quotient 0 and remainder -1, so the result is
// -1 and the time of day 86399, which is 23:59:59.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return quotient - (value % divisor < 0);
}

// The decimal number of `count` digits at `at`, or -1 when one of them is no digit.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Seconds east of UTC for "Z", "+hh:mm" or "-hh:mm"; nothing for anything else.
std::optional<int> offsetSeconds(std::string_view zone) {
    if (zone == "Z")
        return 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
        return std::nullopt;
    }
    int hours = digits(zone, 1, 2);
    int minutes = digits(zone, 4, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    int seconds = hours * 3600 + minutes * 60;
    return zone[0] == '+' ? seconds : -seconds;
}

} // namespace

std::optional<std::string> format(Date date) {
    double seconds = std::floor(date.secondsSince1970);
    // A negated test, so that NaN, which fails both comparisons, is refused too; the cast below
    // needs a value in range.
    if (!(seconds >= firstSecond && seconds < endSecond))
        return std::nullopt;
    auto whole = static_cast<std::int64_t>(seconds);
    std::int64_t days = floorDivide(whole, secondsPerDay);
    std::int64_t ofDay = whole - days * secondsPerDay;
    CivilDay civil = civilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(civil.year), civil.month,
                  civil.day, int(ofDay / 3600), int(ofDay / 60 % 60), int(ofDay % 60));
    return std::string(text);
}

std::optional<Date> parse(std::string_view text) {
    constexpr std::size_t dateAndTime = 19; // "YYYY-MM-DDTHH:MM:SS"
    // At least one character must follow the seconds, which also keeps the fixed indexes below
    // inside the text.
    if (text.size() < dateAndTime + 1)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    int year = digits(text, 0, 4);
    int month = digits(text, 5, 2);
    int day = digits(text, 8, 2);
    int hour = digits(text, 11, 2);
    int minute = digits(text, 14, 2);
    int second = digits(text, 17, 2);
    auto offset = offsetSeconds(text.substr(dateAndTime));
    if (year < 0 || month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || !offset) {
        return std::nullopt;
    }
    if (day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)))
        return std::nullopt;
    std::int64_t days = daysFromCivil({year, unsigned(month), unsigned(day)});
    // Local time minus its offset is UTC: 01:00:00 at +01:00 gives 3600 - 3600, midnight.
    auto seconds = double(days * secondsPerDay + hour * 3600 + minute * 60 + second - *offset);
    // An offset can carry the instant out of the years that `format` writes.
    if (seconds < firstSecond || seconds >= endSecond)
        return std::nullopt;
    return Date{seconds};
}

} // namespace ferrow::platform::iso8601
