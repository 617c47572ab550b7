#pragma once

#include "Foundation/ISO8601.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace ferrow::testing {

// A date from its internet date-and-time text, for readable test tables.
inline platform::Date dateFrom(std::string_view text) {
    auto date = platform::iso8601::parse(text);
    if (!date)
        throw std::invalid_argument("not a date: " + std::string(text));
    return *date;
}

} // namespace ferrow::testing
