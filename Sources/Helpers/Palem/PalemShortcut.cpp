/*
 * Writes shortcuts as keycaps, compact text and spoken words, and converts modifier sets to and
 * from event flags. All of it walks one ordered table, so the modifiers come in the same order
 * everywhere and the key follows them. The forms without a key label look it up first and then
 * pass through the same steps as those given one.
 */
#include "Helpers/Palem/PalemShortcut.h"

#include "Helpers/Palem/PalemKeyLabels.h"

#include <array>

namespace palem {

namespace et = ferrow::platform::eventtap;

namespace {

// One row ties a modifier to its event flag and both of its texts. A modifier without a row would
// be dropped from the flags and from every description.
struct NamedModifier {
    PalemShortcut::Modifiers modifier;
    et::CGEventFlags eventFlag;
    const char* keycap;
    const char* spoken;
};

// Every list of caps or names walks this table, so a shortcut always reads as Qt writes one on
// Linux: Ctrl, Alt, Shift, Super. The modifiers map by position on a PC keyboard.
constexpr std::array<NamedModifier, 4> ordered{{
    {PalemShortcut::Modifiers::control, et::kCGEventFlagMaskControl, "Ctrl", "Ctrl"},
    {PalemShortcut::Modifiers::command, et::kCGEventFlagMaskCommand, "Alt", "Alt"},
    {PalemShortcut::Modifiers::shift, et::kCGEventFlagMaskShift, "Shift", "Shift"},
    {PalemShortcut::Modifiers::option, et::kCGEventFlagMaskAlternate, "Super", "Super"},
}};

constexpr const char* compactSeparator = "+";

// The member pointer picks the column to read, so keycaps and spoken names cannot differ in order
// or in which modifiers they list.
std::vector<std::string> namesPresent(PalemShortcut::Modifiers set,
                                      const char* NamedModifier::*name) {
    std::vector<std::string> names;
    for (const auto& row : ordered)
        if (set.contains(row.modifier))
            names.emplace_back(row.*name);
    return names;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts) {
        // The separator waits until there is text before it, so an empty list gives empty text and
        // a single part stands alone.
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

} // namespace

// Flag bits that match no row are ignored, so converting flags to a set and back keeps just the
// bits of the four modifiers.
PalemShortcut::Modifiers PalemShortcut::Modifiers::fromEventFlags(et::CGEventFlags flags) {
    Modifiers set;
    for (const auto& row : ordered)
        if (flags & row.eventFlag)
            set.insert(row.modifier);
    return set;
}

et::CGEventFlags PalemShortcut::Modifiers::eventFlags() const {
    et::CGEventFlags flags = 0;
    for (const auto& row : ordered)
        if (contains(row.modifier))
            flags |= row.eventFlag;
    return flags;
}

std::vector<std::string> PalemShortcut::Modifiers::keycaps() const {
    return namesPresent(*this, &NamedModifier::keycap);
}

std::vector<std::string> PalemShortcut::Modifiers::spokenNames() const {
    return namesPresent(*this, &NamedModifier::spoken);
}

std::string PalemShortcut::Modifiers::compactDescription() const {
    return joined(keycaps(), compactSeparator);
}

std::vector<std::string> PalemShortcut::keycaps() const {
    return keycaps(PalemKeyLabels::label(keyCode));
}

// The key goes last: control and shift with the label "K" give "Ctrl", "Shift", "K", which the
// compact form joins as "Ctrl+Shift+K".
std::vector<std::string> PalemShortcut::keycaps(const std::string& keyLabel) const {
    auto caps = modifiers.keycaps();
    caps.push_back(keyLabel);
    return caps;
}

std::string PalemShortcut::compactDescription() const {
    return compactDescription(PalemKeyLabels::label(keyCode));
}

std::string PalemShortcut::compactDescription(const std::string& keyLabel) const {
    return joined(keycaps(keyLabel), compactSeparator);
}

std::string PalemShortcut::spokenDescription() const {
    auto words = modifiers.spokenNames();
    // Keys without a spoken name are read by their label. The words are joined with spaces, so
    // control with the left arrow is spoken as "Ctrl Left Arrow", where the compact form shows
    // "Ctrl+←".
    words.push_back(PalemKeyLabels::spokenName(keyCode).value_or(PalemKeyLabels::label(keyCode)));
    return joined(words, " ");
}

} // namespace palem
