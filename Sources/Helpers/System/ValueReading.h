#pragma once

#include "CoreFoundation/Value.h"

#include <optional>
#include <utility>
#include <vector>

// The readings of property-list values that the window list, the Space descriptions and the
// accessibility attributes share.
namespace ferrow::valuereading {

// An integer number that fits `Integer`; anything else (a string, a fraction, NaN, out of range)
// is not one.
template <typename Integer> std::optional<Integer> integer(const platform::cf::Value* value) {
    auto number = value ? platform::cf::integerValue(*value) : std::nullopt;
    if (!number || !std::in_range<Integer>(*number))
        return std::nullopt;
    return static_cast<Integer>(*number);
}

// A list read entry by entry with `read` (returning an optional); a list with one entry of
// another kind is not such a list, as the platform's typed casts answer it.
template <typename Read>
auto listOf(const platform::cf::Value* value, Read read)
    -> std::optional<std::vector<typename decltype(read(*value))::value_type>> {
    auto list = value ? platform::cf::arrayValue(*value) : nullptr;
    if (!list)
        return std::nullopt;
    std::vector<typename decltype(read(*value))::value_type> result;
    result.reserve(list->size());
    for (const auto& entry : *list) {
        auto item = read(entry);
        if (!item)
            return std::nullopt;
        result.push_back(std::move(*item));
    }
    return result;
}

} // namespace ferrow::valuereading
