/*
 * Flattens a layout's sections into one list and tests for items; sections of 2, 0 and 3 items
 * give indices 0 to 4.
 */
#include "Models/SwitcherLayout.h"

namespace ferrow {

std::vector<SwitcherItem> SwitcherLayout::items() const {
    std::vector<SwitcherItem> all;
    for (const auto& section : sections)
        all.insert(all.end(), section.items.begin(), section.items.end());
    return all;
}

bool SwitcherLayout::isEmpty() const {
    // Sections can exist and hold nothing, so their count is not enough.
    for (const auto& section : sections)
        if (!section.items.empty())
            return false;
    return true;
}

const SwitcherLayout& SwitcherLayout::empty() {
    static const SwitcherLayout layout{};
    return layout;
}

} // namespace ferrow
