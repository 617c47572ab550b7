/*
 * Makes, reads and writes 128-bit identifiers. Random ones are filled from the system's random
 * source and then stamped with their version and variant bits, while fromString and uuidString
 * convert between the sixteen bytes and the hyphenated text, which puts its hyphens at the same
 * four places both ways.
 */
#include "Foundation/UUID.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace ferrow::platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// Straight from the kernel each time: no generator state that two threads, or a process and
// its fork, could share.
void fillRandomly(std::uint8_t* bytes, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        auto n = ::getrandom(bytes + filled, size - filled, 0);
        // A short read goes on from where it stopped, and one interrupted by a signal is tried
        // again.
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    // Only a kernel without getrandom (ENOSYS) gets here.
    if (filled < size) {
        std::random_device device;
        for (; filled < size; ++filled)
            bytes[filled] = static_cast<std::uint8_t>(device());
    }
}

} // namespace

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    UUID uuid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        // In range because the length is 36 and each group has an even number of digits: the last
        // pair is at 34 and 35.
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0 || isHyphenPosition(i + 1))
            return std::nullopt;
        uuid.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return uuid;
}

UUID UUID::random() {
    UUID uuid;
    fillRandomly(uuid.bytes.data(), uuid.bytes.size());
    // The high half of byte 6 becomes version 4 and the top two bits of byte 8 become 10, so FF
    // turns into 4F and BF; 122 bits stay random.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Counted in bytes, not characters: byte 4 follows 8 digits, so its hyphen lands at
        // position 8, and that of byte 6 at 13.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace ferrow::platform
