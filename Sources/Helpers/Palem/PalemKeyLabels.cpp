/*
 * Turns virtual key codes into keycap texts and spoken names. A label comes from the fixed table
 * first, then the function-key list, then the current keyboard layout, and last from the code
 * itself, so there is text for any code. Only the layout step depends on outside state; the table
 * and list give the same answer under every layout.
 */
#include "Helpers/Palem/PalemKeyLabels.h"

#include "TextInputSources/TextInputSources.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace palem::PalemKeyLabels {

namespace {

// The two texts differ only for the arrows, whose symbol on the cap needs words when spoken.
struct NamedKey {
    const char* cap;
    const char* spoken;
};

const std::unordered_map<std::uint16_t, NamedKey>& named() {
    // Space reads as the word: a blank keycap would say nothing. Return and keypad Enter are
    // both Enter on a PC keyboard.
    static const std::unordered_map<std::uint16_t, NamedKey> table{
        {49, {"Space", "Space"}},      {36, {"Enter", "Enter"}},
        {48, {"Tab", "Tab"}},          {51, {"Backspace", "Backspace"}},
        {117, {"Delete", "Delete"}},   {53, {"Esc", "Esc"}},
        {123, {"←", "Left Arrow"}},    {124, {"→", "Right Arrow"}},
        {125, {"↓", "Down Arrow"}},    {126, {"↑", "Up Arrow"}},
        {115, {"Home", "Home"}},       {119, {"End", "End"}},
        {116, {"Page Up", "Page Up"}}, {121, {"Page Down", "Page Down"}},
        {76, {"Enter", "Enter"}},
    };
    return table;
}

// Position n is F(n+1).
constexpr std::array<std::uint16_t, 20> functionKeys{
    122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90,
};

// Looked up on every call, so a label follows a switch of the layout at once.
std::optional<std::string> layoutCharacter(std::uint16_t keyCode) {
    auto layout = ferrow::platform::textinput::copyCurrentASCIICapableKeyboardLayout();
    if (!layout)
        return std::nullopt;
    auto text = layout->displayText(keyCode);
    if (!text || text->empty())
        return std::nullopt;
    auto unicode = icu::UnicodeString::fromUTF8(*text);
    std::int32_t start = 0;
    std::int32_t end = unicode.length();
    // White space is cut from both ends by whole code points, so a surrogate pair is never split.
    // The end is exclusive, which is why the second loop looks at the character before it.
    while (start < end && u_isUWhiteSpace(unicode.char32At(start)))
        start = unicode.moveIndex32(start, 1);
    while (end > start && u_isUWhiteSpace(unicode.char32At(unicode.moveIndex32(end, -1))))
        end = unicode.moveIndex32(end, -1);
    // A key that types only white space has nothing to show, so the caller falls back to the code.
    if (start == end)
        return std::nullopt;
    std::string result;
    icu::UnicodeString trimmed(unicode, start, end - start);
    // The root locale keeps the result independent of the user's language: "i" becomes "I" even
    // under Turkish rules. Upper-casing can lengthen the text, as "ß" becomes "SS".
    trimmed.toUpper(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

} // namespace

std::string label(std::uint16_t keyCode) {
    if (auto key = named().find(keyCode); key != named().end())
        return key->second.cap;
    // The position gives the number: code 99 stands at index 2, so it reads "F3".
    if (auto position = std::ranges::find(functionKeys, keyCode); position != functionKeys.end())
        return "F" + std::to_string(position - functionKeys.begin() + 1);
    if (auto character = layoutCharacter(keyCode))
        return *character;
    return "Key " + std::to_string(keyCode);
}

std::optional<std::string> spokenName(std::uint16_t keyCode) {
    if (auto key = named().find(keyCode); key != named().end())
        return key->second.spoken;
    return std::nullopt;
}

std::string spokenCap(std::string_view cap) {
    // The table has no fixed order, but the two codes that share the cap "Enter" also share its
    // spoken name, so either match gives the same answer. A new row that reuses a cap has to reuse
    // its spoken name too.
    for (const auto& [code, key] : named())
        if (cap == key.cap)
            return key.spoken;
    return std::string(cap);
}

bool isFunctionKey(std::uint16_t keyCode) {
    return std::ranges::find(functionKeys, keyCode) != functionKeys.end();
}

} // namespace palem::PalemKeyLabels
