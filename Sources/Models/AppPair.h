#pragma once

#include "Foundation/Hash.h"

#include <functional>
#include <string>

namespace ferrow {

// An ordered pair of apps by bundle identifier: (A, B) and (B, A) differ.
struct AppPair {
    std::string from;
    std::string to;
    friend bool operator==(const AppPair&, const AppPair&) = default;
    friend auto operator<=>(const AppPair&, const AppPair&) = default;
};

} // namespace ferrow

template <> struct std::hash<ferrow::AppPair> {
    std::size_t operator()(const ferrow::AppPair& pair) const noexcept {
        return ferrow::platform::hashFields(pair.from, pair.to);
    }
};
