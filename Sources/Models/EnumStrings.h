#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ferrow {

// Each enumeration with stored strings specialises this with one table, in declaration order:
//   static constexpr std::array<std::pair<E, std::string_view>, N> table{...};
// The table serves both directions and the list of all cases; the JSON form (Models/EnumJSON.h)
// is built on it. The tables reach most of the code, so they need no JSON.
template <typename E> struct EnumStrings;

template <typename E> constexpr std::string_view rawValue(E value) {
    for (const auto& [member, text] : EnumStrings<E>::table)
        if (member == value)
            return text;
    return {};
}

// Exact, case-sensitive comparison of the whole text; no trimming or folding.
template <typename E> constexpr std::optional<E> fromRawValue(std::string_view text) {
    for (const auto& [member, raw] : EnumStrings<E>::table)
        if (raw == text)
            return member;
    return std::nullopt;
}

template <typename E> std::vector<E> allCases() {
    std::vector<E> cases;
    for (const auto& entry : EnumStrings<E>::table)
        cases.push_back(entry.first);
    return cases;
}

} // namespace ferrow
