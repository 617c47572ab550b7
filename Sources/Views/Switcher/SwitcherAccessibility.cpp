/*
 * Turns an item into one comma-separated description: app name and title first, then its kind,
 * reason, states and place where they apply.
 */
#include "Views/Switcher/SwitcherAccessibility.h"

#include <vector>

namespace ferrow {

std::string_view SwitcherAccessibility::shortReason(SuggestionReason reason) {
    switch (reason) {
    case SuggestionReason::usuallyNext:
        return "Usually next";
    case SuggestionReason::oftenNext:
        return "Often next";
    case SuggestionReason::oftenAtThisHour:
        return "Often at this hour";
    }
    // Reached only by a value outside the three cases; label() leaves the empty text out.
    return {};
}

std::string SwitcherAccessibility::label(const SwitcherItem& item) {
    // The views borrow from the item and from literals, both of which outlast this call.
    std::vector<std::string_view> parts{item.app.name, item.title};
    if (std::holds_alternative<TabTarget>(item.target))
        parts.emplace_back("tab");
    if (item.reason)
        parts.push_back(shortReason(*item.reason));
    if (item.isPinned)
        parts.emplace_back("pinned");
    if (item.isMinimized)
        parts.emplace_back("minimised");
    if (item.isAppHidden)
        parts.emplace_back("hidden");
    if (item.placeLabel)
        parts.emplace_back(*item.placeLabel);

    std::string label;
    for (auto part : parts) {
        // Skipped before the separator is added: a pinned item of "Files" without a title gives
        // "Files, pinned".
        if (part.empty())
            continue;
        if (!label.empty())
            label += ", ";
        label += part;
    }
    return label;
}

} // namespace ferrow
