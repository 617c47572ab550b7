/*
 * Converts Latin-1 bytes to UTF-8, and trims an unfinished UTF-8 sequence by looking at no more
 * than the last four bytes.
 */
#include "X11/XText.h"

#include <cstdint>

namespace ferrow::platform::x11 {
std::string latin1ToUTF8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            text += c;
        } else {
            // 0xE9 becomes C3 A9: the top two bits go into the lead byte, the low six into the
            // continuation.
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
        // For a final E2 82 the lead is 2 back but wants 3, so both bytes go; E2 82 AC stays
        // whole.
        std::size_t wanted = code >= 0xF0 ? 4 : code >= 0xE0 ? 3 : code >= 0xC0 ? 2 : 1;
        return wanted > back ? bytes.substr(0, end - back) : bytes;
    }
    return bytes;
}

} // namespace ferrow::platform::x11
