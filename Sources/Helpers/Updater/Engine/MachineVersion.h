#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palem::engine {

// A build's machine version: dotted whole numbers, compared part by part as numbers, so that
// 1.10 is above 1.9; missing trailing parts read 0 (2 equals 2.0).
class MachineVersion {
public:
    // Nothing for an empty text, a part that is not all digits, or one beyond 64 bits.
    static std::optional<MachineVersion> parse(std::string_view text);

    const std::string& text() const { return text_; }

    friend std::strong_ordering operator<=>(const MachineVersion& a, const MachineVersion& b);
    friend bool operator==(const MachineVersion& a, const MachineVersion& b) {
        return (a <=> b) == 0;
    }

private:
    std::vector<std::uint64_t> parts_;
    std::string text_;
};

} // namespace palem::engine
