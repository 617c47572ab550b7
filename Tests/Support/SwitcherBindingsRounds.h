#pragma once

// Taking a manager's switching bindings for some hot keys and giving them back, as the takeover
// does, for the tests of each family of managers.

#include "Platform/X11/SwitcherBindings.h"

#include <utility>
#include <vector>

namespace ferrow::testing {

// Each hot key taken with what its removal answered, in the order taken.
using TakenHotKeys = std::vector<std::pair<int, nlohmann::json>>;

// Takes the hot keys in order; false at the first that is not taken.
inline bool takeHotKeys(platform::x11::SwitcherBindings& bindings, const std::vector<int>& hotKeys,
                        TakenHotKeys& taken) {
    taken.clear();
    for (int hotKey : hotKeys) {
        auto record = bindings.remove(hotKey);
        if (!record)
            return false;
        // The record lives in a file between the removal and the restore.
        taken.emplace_back(hotKey, nlohmann::json::parse(record->dump()));
    }
    return true;
}

// Gives them back in the reverse order.
inline bool giveBackHotKeys(platform::x11::SwitcherBindings& bindings, const TakenHotKeys& taken) {
    for (auto entry = taken.rbegin(); entry != taken.rend(); ++entry)
        if (!bindings.restore(entry->first, entry->second))
            return false;
    return true;
}

} // namespace ferrow::testing
