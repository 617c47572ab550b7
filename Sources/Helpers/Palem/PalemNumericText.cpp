/*
 * Filters text down to its numeric characters and carries a caret through the filter. Both forms
 * of the filter use the same walk over the text, so they cannot disagree on what is kept.
 */
#include "Helpers/Palem/PalemNumericText.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace palem::PalemNumericText {
namespace {

// Calls visit(begin, end) for each kept character, by its UTF-16 offsets; a lone surrogate is a
// character of its own and is never numeric.
template <typename Visit> void forEachKept(std::u16string_view text, Visit visit) {
    const auto* units = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        const int32_t begin = offset;
        UChar32 character = 0;
        // Moves offset past one or two units, so begin and offset enclose the whole character.
        U16_NEXT(units, offset, length, character);
        if (isNumeric(static_cast<char32_t>(character)))
            visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(offset));
    }
}

} // namespace

bool isNumeric(char32_t character) {
    if (character == U'.' || character == U'-')
        return true;
    return u_getNumericValue(static_cast<UChar32>(character)) != U_NO_NUMERIC_VALUE;
}

std::u16string keepNumeric(std::u16string_view text) {
    return keepNumeric(text, 0).text;
}

Edit keepNumeric(std::u16string_view text, std::size_t caret) {
    Edit kept;
    forEachKept(text, [&](std::size_t begin, std::size_t end) {
        kept.text.append(text.substr(begin, end - begin));
        // Only characters that end at or before the caret move it. For "1a2" with the caret at 2,
        // "1" sets it to 1 and "2", ending at 3, leaves it there: the result is "12" with the
        // caret at 1. A caret beyond the text lands at the end of what is kept.
        if (end <= caret)
            kept.caret = kept.text.size();
    });
    return kept;
}

// Returns a view into the caller's text, which has to outlive it.
std::u16string_view trimSpacesAndTabs(std::u16string_view text) {
    const auto blank = [](char16_t unit) { return unit == u' ' || unit == u'\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace palem::PalemNumericText
