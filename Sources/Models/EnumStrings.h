#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferrow {

// Each enumeration with stored strings specialises this with one table, in declaration order:
//   static constexpr std::array<std::pair<E, std::string_view>, N> table{...};
// The table serves both directions, the list of all cases and the JSON form.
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

// Strict JSON reading: a value that is no string, or a string that names no case, throws.
template <typename E> void enumToJSON(nlohmann::json& json, E value) {
    json = std::string(rawValue(value));
}

template <typename E> void enumFromJSON(const nlohmann::json& json, E& value) {
    if (!json.is_string())
        throw std::invalid_argument("enumeration value is not a string");
    auto found = fromRawValue<E>(json.get_ref<const std::string&>());
    if (!found)
        throw std::invalid_argument("enumeration value names no case");
    value = *found;
}

} // namespace ferrow

// Declares the JSON functions of an enumeration next to it, where lookup finds them.
#define FERROW_ENUM_JSON(E)                                                                        \
    inline void to_json(nlohmann::json& json, E value) {                                           \
        ::ferrow::enumToJSON(json, value);                                                         \
    }                                                                                              \
    inline void from_json(const nlohmann::json& json, E& value) {                                  \
        ::ferrow::enumFromJSON(json, value);                                                       \
    }
