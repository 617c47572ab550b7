#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ferrow::platform::utf8 {

// Strict UTF-8 throughout: no overlong forms, no surrogates, nothing past U+10FFFF.

// The length of the valid sequence that starts at `i`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i);
bool isValid(std::string_view text);
// Bytes from outside made into valid text: each byte that starts no valid sequence becomes
// U+FFFD.
std::string repaired(std::string_view bytes);

} // namespace ferrow::platform::utf8
