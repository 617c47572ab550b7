#pragma once

#include "Models/Suggestion.h"
#include "Models/SwitcherLayout.h"

#include <string>
#include <string_view>

namespace ferrow {

struct SwitcherAccessibility {
    // The spoken label of a tile or list row: app name, title, "tab", the short reason, the
    // states and the place label, empty parts dropped, joined by ", ".
    static std::string label(const SwitcherItem& item);
    // The tiles' short reason texts ("Usually next", ...); the list uses the longer ones.
    static std::string_view shortReason(SuggestionReason reason);
};

} // namespace ferrow
