#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace ferrow {

// Keyboard modifiers as bits of one integer. Bits beyond the four members are kept as they are
// and carry no meaning. The design library's shortcut modifiers use the same bit values.
struct ModifierSet {
    std::int64_t rawValue = 0;

    static const ModifierSet control;
    static const ModifierSet option;
    static const ModifierSet shift;
    static const ModifierSet command;

    constexpr ModifierSet() = default;
    constexpr explicit ModifierSet(std::int64_t raw) : rawValue(raw) {}
    constexpr ModifierSet(std::initializer_list<ModifierSet> members) {
        for (auto member : members)
            rawValue |= member.rawValue;
    }

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(ModifierSet other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr bool isSubset(ModifierSet of) const { return of.contains(*this); }
    constexpr bool isDisjoint(ModifierSet with) const { return (rawValue & with.rawValue) == 0; }
    constexpr void insert(ModifierSet members) { rawValue |= members.rawValue; }
    constexpr void remove(ModifierSet members) { rawValue &= ~members.rawValue; }

    friend constexpr ModifierSet operator|(ModifierSet a, ModifierSet b) {
        return ModifierSet(a.rawValue | b.rawValue);
    }
    friend constexpr ModifierSet operator&(ModifierSet a, ModifierSet b) {
        return ModifierSet(a.rawValue & b.rawValue);
    }
    friend constexpr ModifierSet operator^(ModifierSet a, ModifierSet b) {
        return ModifierSet(a.rawValue ^ b.rawValue);
    }
    // Subtraction: the members of `a` that are not in `b`.
    friend constexpr ModifierSet operator-(ModifierSet a, ModifierSet b) {
        return ModifierSet(a.rawValue & ~b.rawValue);
    }
    friend constexpr bool operator==(ModifierSet, ModifierSet) = default;
};

inline constexpr ModifierSet ModifierSet::control{std::int64_t{1}};
inline constexpr ModifierSet ModifierSet::option{std::int64_t{2}};
inline constexpr ModifierSet ModifierSet::shift{std::int64_t{4}};
inline constexpr ModifierSet ModifierSet::command{std::int64_t{8}};

} // namespace ferrow

template <> struct std::hash<ferrow::ModifierSet> {
    std::size_t operator()(ferrow::ModifierSet set) const noexcept {
        return std::hash<std::int64_t>{}(set.rawValue);
    }
};
