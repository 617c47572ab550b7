/*
 * Turns an item's flags into badges through independent checks, so several can apply at once and
 * an item with none gives an empty list.
 */
#include "Views/Switcher/ItemBadge.h"

namespace ferrow {

std::vector<ItemBadge> ItemBadge::all(const SwitcherItem& item) {
    std::vector<ItemBadge> badges;
    if (item.isPinned)
        badges.push_back({"Pinned", "pin.fill"});
    if (item.isMinimized)
        badges.push_back({"Minimised", "minus"});
    if (item.isAppHidden)
        badges.push_back({"Hidden", std::nullopt});
    if (item.placeLabel)
        badges.push_back({*item.placeLabel, std::nullopt});
    return badges;
}

} // namespace ferrow
