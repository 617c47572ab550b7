#pragma once

#include <string>
#include <utility>

namespace ferrow {

// One entry of a settings picker: the value it selects and the text shown for it. Choice lists
// are ordered as the enumeration (or value table) they cover is declared.
template <typename Value> struct SettingsChoice {
    Value value;
    std::string title;

    const Value& id() const { return value; }
    friend bool operator==(const SettingsChoice&, const SettingsChoice&) = default;
};

} // namespace ferrow
