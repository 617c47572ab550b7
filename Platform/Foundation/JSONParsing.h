#pragma once

#include <cstddef>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

// The one reading of JSON text from files, shared by every document reader.
namespace ferrow::platform::json_parsing {

inline constexpr std::size_t anyDepth = std::numeric_limits<std::size_t>::max();

// The text as one JSON value, or a discarded value when it is no JSON. A leading byte order mark
// is skipped; a NUL byte anywhere, invalid UTF-8, or more than `deepestLevel` arrays and objects
// nested in one another make the text no JSON. A number beyond the range of a double (1e400, an
// integer of 400 digits), which the grammar allows, reads as null and so costs only its value.
nlohmann::json parse(std::string_view text, std::size_t deepestLevel = anyDepth);

} // namespace ferrow::platform::json_parsing
