/*
 * Turns text into a JSON value and reports failure as a discarded value. Scans for NUL bytes and
 * for depth come before the parser; when the parser refuses the text, a second attempt is made
 * with overflowing numbers replaced by null. The scans for depth and numbers step over strings in
 * the same way, so that brackets and digits inside a string do not count.
 */
#include "Foundation/JSONParsing.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ferrow::platform::json_parsing {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// The grammar of a JSON number, so that a mended text never accepts what the parser refused.
bool isNumber(std::string_view text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    if (i == text.size())
        return false;
    // A leading zero stands alone: for "01" the index stops at 1, and the final test against the
    // size refuses it.
    if (text[i] == '0')
        ++i;
    else if (isDigit(text[i]))
        i = skipDigits(text, i);
    else
        return false;
    if (i < text.size() && text[i] == '.') {
        auto start = ++i;
        if ((i = skipDigits(text, i)) == start)
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        auto start = i;
        if ((i = skipDigits(text, i)) == start)
            return false;
    }
    return i == text.size();
}

bool overflowsADouble(std::string_view token) {
    // The C locale keeps the point as decimal separator whatever the locale of the process; it is
    // made once and kept.
    static const locale_t posix = ::newlocale(LC_ALL_MASK, "C", nullptr);
    std::string terminated(token);
    return isNumber(token) && std::isinf(::strtod_l(terminated.c_str(), nullptr, posix));
}

// Index just past the closing quote, or the size of the text when the string is not closed. A
// backslash skips the character after it, so an escaped quote does not end the string.
std::size_t endOfString(std::string_view text, std::size_t quote) {
    for (auto i = quote + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

bool isNumberCharacter(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Nothing when the text holds no such number.
std::optional<std::string> withHugeNumbersAsNull(std::string_view text) {
    std::string mended;
    bool changed = false;
    for (std::size_t i = 0; i < text.size();) {
        auto end = i + 1;
        if (text[i] == '"') {
            end = endOfString(text, i);
        } else if (text[i] == '-' || isDigit(text[i])) {
            while (end < text.size() && isNumberCharacter(text[end]))
                ++end;
            // [1e400,2] becomes [null,2]; 1e-400 stays, since it underflows and does not become
            // infinite.
            if (overflowsADouble(text.substr(i, end - i))) {
                mended += "null";
                changed = true;
                i = end;
                continue;
            }
        }
        mended.append(text.substr(i, end - i));
        i = end;
    }
    if (!changed)
        return std::nullopt;
    return mended;
}

// Brackets outside strings; in a text that parses they are exactly the nesting.
bool nestsDeeperThan(std::string_view text, std::size_t deepestLevel) {
    std::size_t level = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '"':
            i = endOfString(text, i) - 1;
            break;
        case '[':
        case '{':
            // With a limit of 1, [[1]] is refused at its second bracket, where the level reaches
            // 2.
            if (++level > deepestLevel)
                return true;
            break;
        case ']':
        case '}':
            // A stray closing bracket must not wrap the unsigned level round; the parser refuses
            // such text later.
            if (level > 0)
                --level;
            break;
        default:
            break;
        }
    }
    return false;
}

nlohmann::json discarded() {
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

} // namespace

nlohmann::json parse(std::string_view text, std::size_t deepestLevel) {
    // The parser takes a NUL byte for the end of the input and would ignore what follows; no
    // JSON text holds one, so such bytes are no JSON.
    if (text.find('\0') != std::string_view::npos)
        return discarded();
    if (deepestLevel != anyDepth && nestsDeeperThan(text, deepestLevel))
        return discarded();
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_discarded())
        return json;
    // Tried only after a failure, so text that parses pays for one parse. Text with another fault
    // is still refused the second time.
    auto mended = withHugeNumbersAsNull(text);
    if (!mended)
        return json;
    return nlohmann::json::parse(mended->begin(), mended->end(), nullptr, false);
}

} // namespace ferrow::platform::json_parsing
