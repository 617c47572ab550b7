/*
 * Holds tab records and the key that identifies them. TabInfo::id() returns that key, so a tab's
 * title, order or active state can change while its identity stays.
 */
#pragma once

#include "Foundation/Hash.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ferrow {

// A tab's identity across refreshes: the owning app and the tab's id within it.
struct TabKey {
    std::string bundleID;
    std::string id;
    friend bool operator==(const TabKey&, const TabKey&) = default;
    // Orders by bundleID first, then by id.
    friend auto operator<=>(const TabKey&, const TabKey&) = default;
};

struct TabInfo {
    TabKey key;
    std::int32_t pid = 0;
    std::string title;
    std::optional<std::string> host;
    std::int64_t windowOrder = 0;
    std::int64_t tabOrder = 0;
    bool isActive = false;

    const TabKey& id() const { return key; }
    friend bool operator==(const TabInfo&, const TabInfo&) = default;
};

enum class TabAvailability { available, notAvailable };

} // namespace ferrow

// Hashes the same two fields that equality compares, as unordered containers require of equal
// keys.
template <> struct std::hash<ferrow::TabKey> {
    std::size_t operator()(const ferrow::TabKey& key) const noexcept {
        return ferrow::platform::hashFields(key.bundleID, key.id);
    }
};
