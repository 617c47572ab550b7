#include "Foundation/Calendar.h"

#include "Foundation/CivilDays.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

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

// Sets TZ for one computation and puts it back; only for zones ICU does not know (rules such as
// "<-03>3<-02>,M10.1.0/0,M2.3.0/0"), since another thread may be reading the environment.
void applyZone(const std::optional<std::string>& zone) {
    if (zone) {
        ::setenv("TZ", zone->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// Local time in one zone: the process's own zone with the C library, a named zone with ICU's
// zone data, so that the environment stays as it is; a rule that ICU cannot read with the C
// library under TZ set for the moment.
class ZoneClock {
public:
    explicit ZoneClock(const std::optional<std::string>& zone) {
        if (zone == environmentZone())
            return;
        if (!zone) {
            named_.reset(icu::TimeZone::detectHostTimeZone());
            return;
        }
        named_.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*zone)));
        icu::UnicodeString id;
        if (!named_ || named_->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) {
            named_.reset();
            rule_ = zone;
        }
    }

    std::optional<std::tm> parts(std::time_t time) const {
        std::tm parts{};
        if (!named_) {
            std::lock_guard lock(zoneMutex());
            const auto previous = environmentZone();
            if (rule_)
                applyZone(rule_);
            else
                ::tzset();
            const bool converted = ::localtime_r(&time, &parts) != nullptr;
            if (rule_)
                applyZone(previous);
            return converted ? std::optional(parts) : std::nullopt;
        }
        std::int32_t raw = 0;
        std::int32_t daylight = 0;
        UErrorCode status = U_ZERO_ERROR;
        named_->getOffset(static_cast<UDate>(time) * 1000.0, false, raw, daylight, status);
        if (U_FAILURE(status))
            return std::nullopt;
        const std::time_t local = time + (raw + daylight) / 1000;
        if (!::gmtime_r(&local, &parts))
            return std::nullopt;
        return parts;
    }

private:
    std::unique_ptr<icu::TimeZone> named_;
    std::optional<std::string> rule_;
};

std::optional<std::time_t> wholeSeconds(Date date) {
    double seconds = std::floor(date.secondsSince1970);
    if (!(std::fabs(seconds) <= maximumSeconds))
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

std::int64_t localDay(const std::tm& parts) {
    return daysFromCivil(
        {std::int64_t(parts.tm_year) + 1900, unsigned(parts.tm_mon + 1), unsigned(parts.tm_mday)});
}

std::optional<std::int64_t> localDay(const ZoneClock& clock, std::time_t time) {
    auto parts = clock.parts(time);
    if (!parts)
        return std::nullopt;
    return localDay(*parts);
}

// The smallest time in (low, high] whose local day is `day`; `high` lies in that day.
// The first second of the local day of `time`, by bisection over the two days before it. This
// holds where a clock change skips midnight or repeats it, with no guess about how mktime
// resolves such a time.
std::time_t firstMomentOfDay(const ZoneClock& clock, std::time_t time, std::int64_t day) {
    std::time_t low = time - 2 * 86400; // in an earlier local day
    std::time_t high = time;
    while (high - low > 1) {
        std::time_t middle = low + (high - low) / 2;
        auto middleDay = localDay(clock, middle);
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
    auto parts = ZoneClock(zone_).parts(*time);
    return parts ? parts->tm_hour : 0;
}

Date Calendar::startOfDay(Date date) const {
    auto time = wholeSeconds(date);
    if (!time)
        return date;
    const ZoneClock clock(zone_);
    auto parts = clock.parts(*time);
    if (!parts)
        return date;
    return Date{static_cast<double>(firstMomentOfDay(clock, *time, localDay(*parts)))};
}

std::int64_t Calendar::daysSince1970(Date date) const {
    auto time = wholeSeconds(date);
    if (!time)
        return 0;
    return localDay(ZoneClock(zone_), *time).value_or(0);
}

} // namespace ferrow::platform
