#include "X11/XText.h"

#include <cstdint>

namespace ferrow::platform::x11 {
namespace {

// The length of the valid UTF-8 sequence at `i`, or 0.
std::size_t validSequence(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    std::uint8_t second = byte(i + 1);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

} // namespace

std::string validUTF8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (auto length = validSequence(bytes, i)) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            text += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return text;
}

std::string latin1ToUTF8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

std::string_view withoutCutSequence(std::string_view bytes) {
    // Walk back over at most three continuation bytes to the last lead byte.
    std::size_t end = bytes.size();
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        auto code = static_cast<std::uint8_t>(bytes[end - back]);
        if ((code & 0xC0) == 0x80)
            continue;
        std::size_t wanted = code >= 0xF0 ? 4 : code >= 0xE0 ? 3 : code >= 0xC0 ? 2 : 1;
        return wanted > back ? bytes.substr(0, end - back) : bytes;
    }
    return bytes;
}

} // namespace ferrow::platform::x11
