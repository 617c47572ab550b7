#pragma once

#include <cstddef>
#include <functional>

namespace ferrow::platform {

// The hash of several fields, in order: each field's hash mixed into the one before.
template <typename First, typename... Rest>
std::size_t hashFields(const First& first, const Rest&... rest) {
    std::size_t h = std::hash<First>{}(first);
    ((h ^= std::hash<Rest>{}(rest) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)), ...);
    return h;
}

} // namespace ferrow::platform
