#pragma once

#include "Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ferrow::platform {

// The Gregorian calendar in one time zone. The process's own zone (the TZ environment variable)
// is computed with the C library's localtime_r under one process-wide lock, a named zone with
// ICU's zone data, which leaves the environment alone; only a rule ICU cannot read sets TZ for
// the computation, under the lock, and restores it.
class Calendar {
public:
    // The user's zone: TZ as it stands now, or the system's zone when TZ is unset.
    static Calendar current();

    // A zone in TZ syntax: a name such as "Europe/London" or a rule such as "EST5EDT".
    explicit Calendar(std::string timeZone);

    // nullopt: the system's zone (TZ unset).
    const std::optional<std::string>& timeZone() const { return zone_; }

    // The local hour, 0 to 23; 0 for a date the C library cannot represent.
    int hour(Date date) const;

    // The first moment of the date's local day (not always midnight: a clock change can skip it).
    // A date the C library cannot represent comes back unchanged.
    Date startOfDay(Date date) const;

    // Whole calendar days from local 1 January 1970 to the date's local day;
    // 0 for a date the C library cannot represent.
    std::int64_t daysSince1970(Date date) const;

    friend bool operator==(const Calendar&, const Calendar&) = default;

private:
    std::optional<std::string> zone_;
};

} // namespace ferrow::platform
