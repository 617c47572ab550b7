/*
 * Turns a slider's value into label text and typed text back into a value. The label has one
 * shape, number, space, suffix: formatted builds it, filterTyping restores it after each edit, and
 * numericPart strips it to the text that parse reads. Conversion uses to_chars and from_chars, so
 * the locale has no effect on the decimal point.
 */
#include "Helpers/Palem/PalemSliderLabelText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace palem::PalemSliderLabelText {
namespace {

// Copies char by char, which is right only for ASCII, all that to_chars writes here.
std::u16string widened(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

std::u16string number(double value, int fractionDigits) {
    if (!std::isfinite(value))
        return std::u16string(noValue);
    // Enough for the longest case: a sign, 309 integer digits, the point and 17 fraction digits
    // make 328.
    std::array<char, 400> buffer{};
    if (fractionDigits <= 0) {
        // -2^63 is a double; 2^63 is the first one past the range.
        constexpr double limit = 9223372036854775808.0;
        const double whole = std::trunc(value);
        // Tested before the cast, which is undefined for a double outside the 64-bit range.
        if (!(whole >= -limit && whole < limit))
            return std::u16string(noValue);
        // An integer has no negative zero, so -0.5 shows as 0 and not -0.
        const auto integer = static_cast<std::int64_t>(whole);
        const auto end = std::to_chars(buffer.begin(), buffer.end(), integer).ptr;
        return widened({buffer.data(), end});
    }
    // This branch rounds where the integer one truncates: 1.99 gives 2.0 with one digit but 1 with
    // none.
    const int digits = std::min(fractionDigits, maximumFractionDigits);
    const auto [end, error] =
        std::to_chars(buffer.begin(), buffer.end(), value, std::chars_format::fixed, digits);
    if (error != std::errc())
        return std::u16string(noValue);
    return widened({buffer.data(), end});
}

bool endsWith(std::u16string_view text, std::u16string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// from_chars leaves the value alone when it is out of range: too large (an integer part with a
// digit other than 0) is infinite, too small is zero, as strtod answers.
double outOfRange(std::string_view text) {
    // Needs non-empty text, which parse ensures. The sign is kept for zero too.
    const bool negative = text.front() == '-';
    const std::string_view whole = text.substr(0, text.find('.'));
    const bool large = whole.find_first_of("123456789") != std::string_view::npos;
    const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace

std::u16string formatted(double value, int fractionDigits, std::u16string_view suffix) {
    std::u16string text = number(value, fractionDigits);
    // The suffix follows noValue as well, so the tail is there whatever the value.
    if (!suffix.empty()) {
        text += u' ';
        text += suffix;
    }
    return text;
}

std::u16string numericPart(std::u16string_view text, std::u16string_view suffix) {
    std::u16string_view trimmed = PalemNumericText::trimSpacesAndTabs(text);
    // The suffix goes before the filter runs; otherwise a digit in it, as in "m2", would join the
    // number.
    if (!suffix.empty() && endsWith(trimmed, suffix)) {
        trimmed.remove_suffix(suffix.size());
        trimmed = PalemNumericText::trimSpacesAndTabs(trimmed);
    }
    return PalemNumericText::keepNumeric(trimmed);
}

Range numberSelection(std::u16string_view text, std::u16string_view suffix) {
    const std::u16string part = numericPart(text, suffix);
    const std::size_t found = part.empty() ? std::u16string_view::npos : text.find(part);
    // The filtered number may not occur in the text as one run: "1a2" filters to "12", so
    // everything is selected. For " 12 px" the result is start 1, length 2.
    if (found == std::u16string_view::npos)
        return {0, text.size()};
    return {found, part.size()};
}

PalemNumericText::Edit filterTyping(std::u16string_view text, std::size_t caret,
                                    std::u16string_view suffix) {
    const std::u16string tail = suffix.empty() ? std::u16string() : u" " + std::u16string(suffix);
    std::u16string_view body = text;
    if (!tail.empty() && endsWith(text, tail))
        body.remove_suffix(tail.size());
    // The tail is set aside while filtering, which would strip it, and a caret inside it moves
    // back to the end of the number.
    PalemNumericText::Edit edit = PalemNumericText::keepNumeric(body, std::min(caret, body.size()));
    edit.text += tail;
    return edit;
}

std::optional<double> parse(std::u16string_view numeric) {
    std::string ascii;
    ascii.reserve(numeric.size());
    for (const char16_t unit : numeric) {
        // Refused rather than narrowed: U+0131 cut to one byte would read as the digit 1.
        if (unit > 0x7f)
            return std::nullopt;
        ascii += static_cast<char>(unit);
    }
    if (ascii.empty())
        return std::nullopt;
    double value = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [stop, error] = std::from_chars(ascii.data(), end, value);
    // Tested before the error, because from_chars moves past the whole number even when it is out
    // of range. "1.2.3" stops at the second dot and is refused.
    if (stop != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return outOfRange(ascii);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

} // namespace palem::PalemSliderLabelText
