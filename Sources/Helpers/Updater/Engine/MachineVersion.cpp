/*
 * Reads dotted version text into 64-bit numbers and orders two versions by them. The text is kept
 * as given beside the numbers, so 2 and 2.0 compare equal while their texts differ.
 */
#include "Helpers/Updater/Engine/MachineVersion.h"

#include <algorithm>
#include <charconv>

namespace palem::engine {

namespace {

// Far more parts than any real version has; keeps a hostile feed's text from costing much.
constexpr std::size_t largestPartCount = 16;

} // namespace

std::optional<MachineVersion> MachineVersion::parse(std::string_view text) {
    MachineVersion version;
    version.text_ = std::string(text);
    std::size_t start = 0;
    while (true) {
        if (version.parts_.size() == largestPartCount)
            return std::nullopt;
        // Without a further dot, find gives npos, which min turns into the end of the text. A
        // trailing dot, as in "1.", leaves an empty last part and is rejected.
        std::size_t end = std::min(text.find('.', start), text.size());
        std::string_view part = text.substr(start, end - start);
        if (part.empty() ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::uint64_t value = 0;
        auto [rest, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Digits alone can still overflow: 18446744073709551616 is one too many for 64 bits.
        if (error != std::errc() || rest != part.data() + part.size())
            return std::nullopt;
        version.parts_.push_back(value);
        if (end == text.size())
            return version;
        start = end + 1;
    }
}

std::strong_ordering operator<=>(const MachineVersion& a, const MachineVersion& b) {
    std::size_t count = std::max(a.parts_.size(), b.parts_.size());
    // The first difference decides: 2 against 2.0.1 reads as 2.0.0 and is lower.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t left = i < a.parts_.size() ? a.parts_[i] : 0;
        std::uint64_t right = i < b.parts_.size() ? b.parts_[i] : 0;
        if (left != right)
            return left <=> right;
    }
    return std::strong_ordering::equal;
}

} // namespace palem::engine
