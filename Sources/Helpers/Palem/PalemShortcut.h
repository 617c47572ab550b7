#pragma once

#include "EventTap/EventTap.h"
#include "Foundation/Hash.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace palem {

// A key combination as people read and hear it: one virtual key code and the modifiers held.
// Never stored by the library; the application keeps its own shortcut type.
struct PalemShortcut {
    // Same bits as the application's modifier set, so the two convert by raw value.
    struct Modifiers {
        std::int64_t rawValue = 0;

        static const Modifiers control;
        static const Modifiers option;
        static const Modifiers shift;
        static const Modifiers command;

        constexpr Modifiers() = default;
        constexpr explicit Modifiers(std::int64_t raw) : rawValue(raw) {}
        constexpr Modifiers(std::initializer_list<Modifiers> members) {
            for (auto member : members)
                rawValue |= member.rawValue;
        }
        // The members whose event flag is set; caps lock, function, keypad and device bits drop.
        static Modifiers fromEventFlags(ferrow::platform::eventtap::CGEventFlags flags);
        ferrow::platform::eventtap::CGEventFlags eventFlags() const;

        // One cap per modifier, always in the order Ctrl, Alt, Shift, Super, however the set
        // was built: command is Alt, option is Super.
        std::vector<std::string> keycaps() const;
        std::vector<std::string> spokenNames() const;
        // The caps joined by "+", as a sentence names the keys to hold: "Ctrl+Super".
        std::string compactDescription() const;

        constexpr bool isEmpty() const { return rawValue == 0; }
        constexpr bool contains(Modifiers other) const {
            return (rawValue & other.rawValue) == other.rawValue;
        }
        constexpr bool isSubset(Modifiers of) const { return of.contains(*this); }
        constexpr bool isSuperset(Modifiers of) const { return contains(of); }
        constexpr bool isDisjoint(Modifiers with) const { return (rawValue & with.rawValue) == 0; }
        constexpr void insert(Modifiers members) { rawValue |= members.rawValue; }
        constexpr void remove(Modifiers members) { rawValue &= ~members.rawValue; }
        constexpr void subtract(Modifiers members) { remove(members); }
        // Inserts the members, answering which of them were there already.
        constexpr Modifiers update(Modifiers members) {
            Modifiers present(rawValue & members.rawValue);
            insert(members);
            return present;
        }

        friend constexpr Modifiers operator|(Modifiers a, Modifiers b) {
            return Modifiers(a.rawValue | b.rawValue);
        }
        friend constexpr Modifiers operator&(Modifiers a, Modifiers b) {
            return Modifiers(a.rawValue & b.rawValue);
        }
        friend constexpr Modifiers operator^(Modifiers a, Modifiers b) {
            return Modifiers(a.rawValue ^ b.rawValue);
        }
        friend constexpr Modifiers operator-(Modifiers a, Modifiers b) {
            return Modifiers(a.rawValue & ~b.rawValue);
        }
        friend constexpr bool operator==(Modifiers, Modifiers) = default;
    };

    std::uint16_t keyCode = 0;
    Modifiers modifiers;

    // Every text that names a key is one of these three forms, so no view writes its own.
    // The modifier caps, then the key's label: ["Alt", "Shift", "Tab"] for Alt+Shift+Tab.
    std::vector<std::string> keycaps() const;
    // The keycaps joined by "+", as Qt writes a shortcut on Linux: "Alt+Shift+Tab".
    std::string compactDescription() const;
    // For a screen reader, the words with spaces: "Alt Shift Tab", "Super Left Arrow".
    std::string spokenDescription() const;
    // The first two with the key's label given, for a caller that labels keys its own way.
    std::vector<std::string> keycaps(const std::string& keyLabel) const;
    std::string compactDescription(const std::string& keyLabel) const;

    friend bool operator==(const PalemShortcut&, const PalemShortcut&) = default;
};

inline constexpr PalemShortcut::Modifiers PalemShortcut::Modifiers::control{std::int64_t{1}};
inline constexpr PalemShortcut::Modifiers PalemShortcut::Modifiers::option{std::int64_t{2}};
inline constexpr PalemShortcut::Modifiers PalemShortcut::Modifiers::shift{std::int64_t{4}};
inline constexpr PalemShortcut::Modifiers PalemShortcut::Modifiers::command{std::int64_t{8}};

} // namespace palem

template <> struct std::hash<palem::PalemShortcut::Modifiers> {
    std::size_t operator()(palem::PalemShortcut::Modifiers set) const noexcept {
        return std::hash<std::int64_t>{}(set.rawValue);
    }
};

template <> struct std::hash<palem::PalemShortcut> {
    std::size_t operator()(const palem::PalemShortcut& shortcut) const noexcept {
        return ferrow::platform::hashFields(shortcut.keyCode, shortcut.modifiers);
    }
};
