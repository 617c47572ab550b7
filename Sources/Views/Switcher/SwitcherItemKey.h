#pragma once

#include "Models/SwitcherLayout.h"

#include <cstddef>
#include <functional>

namespace ferrow {

// A row's or a tile's identity: its target, and which listing of that target it is, so that an
// item listed in more than one section still gets a view of its own for each.
struct SwitcherItemKey {
    SwitcherTarget target;
    int occurrence = 0;
    friend bool operator==(const SwitcherItemKey&, const SwitcherItemKey&) = default;
};

struct SwitcherItemKeyHash {
    std::size_t operator()(const SwitcherItemKey& key) const noexcept {
        return std::hash<SwitcherTarget>{}(key.target) * 31 +
               static_cast<std::size_t>(key.occurrence);
    }
};

} // namespace ferrow
