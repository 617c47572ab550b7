#pragma once

#include "Foundation/Date.h"

#include <memory>
#include <mutex>
#include <string>

namespace palem {

// Writes dates by a fixed pattern ("yyyy-MM-dd HH:mm", the Unicode date field symbols) in one
// time zone and locale. Safe to share between threads: it formats under its own lock, which the
// underlying formatter needs.
class DateFormatter {
public:
    // A zone or locale that is empty or unknown: the process's current one. Should the formatter
    // not be made, it writes empty text.
    DateFormatter(std::string format, std::string timeZone, std::string locale);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    const std::string& format() const { return format_; }
    const std::string& timeZone() const { return timeZone_; }
    const std::string& locale() const { return locale_; }

    std::string string(ferrow::platform::Date date) const;

private:
    struct Formatter;

    std::string format_;
    std::string timeZone_;
    std::string locale_;
    mutable std::mutex lock_;
    std::unique_ptr<Formatter> formatter_;
};

} // namespace palem
