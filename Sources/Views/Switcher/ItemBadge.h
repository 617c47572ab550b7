#pragma once

#include "Models/SwitcherLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace ferrow {

// A state of an item worth a badge on its tile (only the first shows) or a tag in a list row.
struct ItemBadge {
    std::string text;
    std::optional<std::string> systemImage; // a system symbol name

    // Pinned, minimised, hidden, then the place label, in that order.
    static std::vector<ItemBadge> all(const SwitcherItem& item);

    friend bool operator==(const ItemBadge&, const ItemBadge&) = default;
};

} // namespace ferrow
