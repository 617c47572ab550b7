/*
 * Formats dates through an ICU formatter that is built once, in the constructor. Pattern, zone and
 * locale are settled there, and each later call only takes the lock and formats. If ICU refuses
 * the pattern or locale, the inner pointer stays null, and that null is what later turns into
 * empty text.
 */
#include "Helpers/Palem/DateFormatter.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace palem {

struct DateFormatter::Formatter {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

namespace {

icu::Locale localeFor(const std::string& identifier) {
    // ICU's formatter fails on a locale it could not read.
    icu::Locale locale = icu::Locale::createCanonical(identifier.c_str());
    if (identifier.empty() || locale.isBogus())
        return icu::Locale::getDefault();
    return locale;
}

// The caller owns the returned zone and has to delete it or pass it on.
icu::TimeZone* zoneFor(const std::string& identifier) {
    if (!identifier.empty()) {
        std::unique_ptr<icu::TimeZone> zone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
        // An unknown identifier comes back as the "unknown" zone, which reads as GMT.
        if (zone && *zone != icu::TimeZone::getUnknown())
            return zone.release();
    }
    return icu::TimeZone::createDefault();
}

} // namespace

DateFormatter::DateFormatter(std::string format, std::string timeZone, std::string locale)
    : format_(std::move(format)), timeZone_(std::move(timeZone)), locale_(std::move(locale)),
      formatter_(std::make_unique<Formatter>()) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(format_),
                                                        localeFor(locale_), status);
    if (U_FAILURE(status))
        return;
    // Takes ownership of the raw pointer, so nothing here may delete the zone.
    made->adoptTimeZone(zoneFor(timeZone_));
    formatter_->format = std::move(made);
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(ferrow::platform::Date date) const {
    const std::lock_guard hold(lock_);
    if (!formatter_->format)
        return {};
    icu::UnicodeString text;
    // ICU counts dates in milliseconds since 1970, so 1.5 seconds is passed as 1500.
    formatter_->format->format(date.secondsSince1970 * 1000.0, text);
    std::string result;
    return text.toUTF8String(result);
}

} // namespace palem
