#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow::platform::base64 {

std::string encode(const std::vector<std::uint8_t>& bytes);
// Standard alphabet with padding; anything else gives nothing.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

} // namespace ferrow::platform::base64
