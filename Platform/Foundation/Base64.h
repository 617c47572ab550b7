#pragma once

#include "Foundation/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace ferrow::platform::base64 {

std::string encode(const Bytes& bytes);
// Standard alphabet with padding; anything else gives nothing.
std::optional<Bytes> decode(std::string_view text);

} // namespace ferrow::platform::base64
