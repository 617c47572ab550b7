#pragma once

#include "Foundation/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace ferrow::platform::iso8601 {

// "2024-03-31T01:00:00Z": UTC, to whole seconds (a fraction is dropped, rounding down).
// Nothing for a date outside the years 0000 to 9999, or one that is not a finite number.
std::optional<std::string> format(Date date);

// An internet date-and-time without a fraction of a second: "2024-03-31T01:00:00Z", or with an
// offset such as "+01:00" in place of the "Z". Anything else, a space included, is nothing.
std::optional<Date> parse(std::string_view text);

} // namespace ferrow::platform::iso8601
