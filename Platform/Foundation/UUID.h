#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ferrow::platform {

// A 128-bit identifier in its standard 36-character form (8-4-4-4-12 hexadecimal digits).
struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // Exactly the 36-character hyphenated form, digits in either case; nothing else.
    static std::optional<UUID> fromString(std::string_view text);
    // A random version-4 identifier.
    static UUID random();

    // Upper-case hexadecimal digits.
    std::string uuidString() const;

    friend bool operator==(const UUID&, const UUID&) = default;
    friend auto operator<=>(const UUID&, const UUID&) = default;
};

} // namespace ferrow::platform

template <> struct std::hash<ferrow::platform::UUID> {
    std::size_t operator()(const ferrow::platform::UUID& uuid) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (auto b : uuid.bytes)
            h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
