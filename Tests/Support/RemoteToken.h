#pragma once

#include <cstdint>
#include <vector>

namespace ferrow::testing {

// The bytes of a remote token for an element of `pid`: the process, four zero bytes, the
// marker and the element number, each little-endian.
inline std::vector<std::uint8_t> remoteToken(std::int32_t pid, std::uint64_t elementNumber) {
    std::vector<std::uint8_t> bytes;
    auto put = [&](std::uint64_t value, int size) {
        for (int index = 0; index < size; ++index)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
    };
    put(static_cast<std::uint32_t>(pid), 4);
    put(0, 4);
    put(0x636F636F, 4);
    put(elementNumber, 8);
    return bytes;
}

} // namespace ferrow::testing
