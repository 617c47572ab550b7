#pragma once

#include <cstdint>
#include <vector>

namespace ferrow::platform {

// Raw bytes: file contents, stored preference data, property-list data, accessibility tokens.
using Bytes = std::vector<std::uint8_t>;

} // namespace ferrow::platform
