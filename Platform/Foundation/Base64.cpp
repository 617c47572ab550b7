/*
 * Converts between bytes and padded Base64 text, working in groups of three bytes and four
 * characters through a 24-bit chunk. Encoding fills the chunk from the top and cuts it into 6-bit
 * indexes; decoding maps characters back with valueOf and gives up on the whole text at the first
 * bad one. Empty input gives an empty result both ways.
 */
#include "Foundation/Base64.h"

namespace ferrow::platform::base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string encode(const Bytes& bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            chunk |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            chunk |= bytes[i + 2];
        text.push_back(alphabet[chunk >> 18 & 63]);
        text.push_back(alphabet[chunk >> 12 & 63]);
        text.push_back(i + 1 < bytes.size() ? alphabet[chunk >> 6 & 63] : '=');
        text.push_back(i + 2 < bytes.size() ? alphabet[chunk & 63] : '=');
    }
    return text;
}

std::optional<Bytes> decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t chunk = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            // Padding counts only in the last two places of the final group; elsewhere '=' falls
            // through to valueOf and is refused.
            if (c == '=' && last && j >= 2) {
                ++padding;
                chunk <<= 6;
                continue;
            }
            int value = valueOf(c);
            if (value < 0 || padding > 0)
                return std::nullopt;
            chunk = chunk << 6 | std::uint32_t(value);
        }
        // "TQ==" gives 19 << 18 | 16 << 12 = 0x4D0000 with padding 2, so only 0x4D is stored.
        bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(chunk));
    }
    return bytes;
}

} // namespace ferrow::platform::base64
