#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace palem {

// The text rules of the library's numeric fields. Texts are UTF-16, as the fields hold them, so a
// caret is the field's own cursor position.
namespace PalemNumericText {

struct Edit {
    std::u16string text;
    std::size_t caret = 0;
    friend bool operator==(const Edit&, const Edit&) = default;
};

// A character with a Unicode numeric value ("7", "٣", "½", "①"), "." or "-".
bool isNumeric(char32_t character);
// Keeps, in order, the characters that are numeric; nothing else is checked, so "-1.2.3" stays.
std::u16string keepNumeric(std::u16string_view text);
// The same filter while the user types: the caret stays after the kept characters that stood
// before it, so a letter typed anywhere vanishes without moving the caret off its place.
Edit keepNumeric(std::u16string_view text, std::size_t caret);
// Without spaces and tabs at either end; line breaks stay.
std::u16string_view trimSpacesAndTabs(std::u16string_view text);

} // namespace PalemNumericText
} // namespace palem
