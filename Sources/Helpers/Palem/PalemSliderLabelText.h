#pragma once

#include "Helpers/Palem/PalemNumericText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace palem {

// The text of a slider's value label: the number with its unit suffix, what the user may type in
// it and how that is read back. UTF-16 like PalemNumericText, so positions are the field's own.
namespace PalemSliderLabelText {

// Fraction digits beyond what a double holds add only noise (and unbounded text).
constexpr int maximumFractionDigits = 17;
// Stands for a value the label cannot show as a number.
inline constexpr std::u16string_view noValue = u"\u2013";

struct Range {
    std::size_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// With fractionDigits 0 or less the value dropped towards zero to an integer, else in fixed
// notation with that many digits ("%.2f"); then one space and the suffix when there is one.
// Not a number, infinite, or (as an integer) beyond the 64-bit range: noValue instead.
std::u16string formatted(double value, int fractionDigits, std::u16string_view suffix);
// The number in a label's text: trimmed, the suffix at the end dropped, then only the numeric
// characters kept.
std::u16string numericPart(std::u16string_view text, std::u16string_view suffix);
// What a click on the label selects: the number's first occurrence, else the whole text.
Range numberSelection(std::u16string_view text, std::u16string_view suffix);
// The label's filter while the user types: the number keeps only numeric characters and the
// " suffix" tail stays at the end.
PalemNumericText::Edit filterTyping(std::u16string_view text, std::size_t caret,
                                    std::u16string_view suffix);
// A decimal number as C reads it, the whole text and nothing else. Digits of other scripts, the
// vulgar fractions and a second dot do not parse; a number too large for a double is infinite.
std::optional<double> parse(std::u16string_view numeric);

} // namespace PalemSliderLabelText
} // namespace palem
