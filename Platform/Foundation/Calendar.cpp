#include "Foundation/Calendar.h"

#include "Foundation/CivilDays.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace ferrow::platform {

namespace {

// Far enough for any real date, near enough that the C library's year never overflows.
constexpr double maximumSeconds = 1e14;

std::mutex& zoneMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string> environmentZone() {
    const char* value = std::getenv("TZ");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void applyZone(const std::optional<std::string>& zone) {
    if (zone) {
        ::setenv("TZ", zone->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

template <typename Body> auto inZone(const std::optional<std::string>& zone, Body body) {
    std::lock_guard lock(zoneMutex());
    auto previous = environmentZone();
    if (previous == zone) {
        ::tzset();
        return body();
    }
    applyZone(zone);
    auto result = body();
    applyZone(previous);
    return result;
}

std::optional<std::time_t> wholeSeconds(Date date) {
    double seconds = std::floor(date.secondsSince1970);
    if (!(std::fabs(seconds) <= maximumSeconds))
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

std::optional<std::tm> localParts(std::time_t time) {
    std::tm parts{};
    if (!::localtime_r(&time, &parts))
        return std::nullopt;
    return parts;
}

std::int64_t localDay(const std::tm& parts) {
    return daysFromCivil(
        {std::int64_t(parts.tm_year) + 1900, unsigned(parts.tm_mon + 1), unsigned(parts.tm_mday)});
}

std::optional<std::int64_t> localDay(std::time_t time) {
    auto parts = localParts(time);
    if (!parts)
        return std::nullopt;
    return localDay(*parts);
}

// The smallest time in (low, high] whose local day is `day`; `high` lies in that day.
// The first second of the local day of `time`, by bisection over the two days before it. This
// holds where a clock change skips midnight or repeats it, with no guess about how mktime
// resolves such a time.
std::time_t firstMomentOfDay(std::time_t time, std::int64_t day) {
    std::time_t low = time - 2 * 86400; // in an earlier local day
    std::time_t high = time;
    while (high - low > 1) {
        std::time_t middle = low + (high - low) / 2;
        auto middleDay = localDay(middle);
        if (middleDay && *middleDay >= day) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return high;
}

} // namespace

Calendar Calendar::current() {
    Calendar calendar("");
    calendar.zone_ = environmentZone();
    return calendar;
}

Calendar::Calendar(std::string timeZone) : zone_(std::move(timeZone)) {}

int Calendar::hour(Date date) const {
    auto time = wholeSeconds(date);
    if (!time)
        return 0;
    return inZone(zone_, [&] {
        auto parts = localParts(*time);
        return parts ? parts->tm_hour : 0;
    });
}

Date Calendar::startOfDay(Date date) const {
    auto time = wholeSeconds(date);
    if (!time)
        return date;
    return inZone(zone_, [&] {
        auto parts = localParts(*time);
        if (!parts)
            return date;
        return Date{static_cast<double>(firstMomentOfDay(*time, localDay(*parts)))};
    });
}

std::int64_t Calendar::daysSince1970(Date date) const {
    auto time = wholeSeconds(date);
    if (!time)
        return 0;
    return inZone(zone_, [&] { return localDay(*time).value_or(0); });
}

} // namespace ferrow::platform
