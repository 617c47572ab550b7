/*
 * Decodes the binary XSETTINGS block into a map from name to typed value and looks values up by
 * type. The first byte picks the byte order, then one bounds-checked cursor does the reading. Its
 * failure flag is checked after each entry and once at the end, so a partial result never gets
 * out. The lookups give nothing both for a missing name and for a value of another type.
 */
#include "X11/XSettings.h"

namespace ferrow::platform::x11 {
namespace {

// Reads the property front to back; any read past the end leaves it failed for good.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, bool bigEndian)
        : bytes_(bytes), bigEndian_(bigEndian) {}

    bool failed() const { return failed_; }

    void skip(std::size_t count) { take(count); }

    std::uint8_t card8() { return static_cast<std::uint8_t>(number(1)); }
    std::uint16_t card16() { return static_cast<std::uint16_t>(number(2)); }
    std::uint32_t card32() { return static_cast<std::uint32_t>(number(4)); }

    // Text padded to a multiple of four bytes.
    std::string padded(std::size_t length) {
        const std::uint8_t* start = take(length);
        if (!start)
            return {};
        std::string text(reinterpret_cast<const char*>(start), length);
        // Length 5 skips 3 more bytes; the outer modulo makes length 8 skip 0 instead of 4.
        // Missing padding fails the reader although the text is still returned, so callers have to
        // check failed().
        take((4 - length % 4) % 4);
        return text;
    }

private:
    const std::uint8_t* take(std::size_t count) {
        // Subtracting cannot wrap because offset_ never passes the size, while offset_ + count
        // could. With 10 bytes and offset 8, a count of 4 fails as 4 > 2.
        if (failed_ || count > bytes_.size() - offset_) {
            failed_ = true;
            return nullptr;
        }
        const std::uint8_t* start = bytes_.data() + offset_;
        offset_ += count;
        return start;
    }

    std::uint64_t number(std::size_t width) {
        const std::uint8_t* start = take(width);
        if (!start)
            return 0;
        // Bytes 01 02 give 0x0102 (258) when big-endian and 0x0201 (513) otherwise, whatever the
        // host's own order.
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= std::uint64_t{start[bigEndian_ ? width - 1 - i : i]} << (8 * i);
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

enum : std::uint8_t { kInteger = 0, kString = 1, kColor = 2 };
// X's LSBFirst and MSBFirst.
enum : std::uint8_t { kLeastSignificantFirst = 0, kMostSignificantFirst = 1 };

} // namespace

std::optional<std::int32_t> XSettings::integer(const std::string& name) const {
    auto found = values.find(name);
    if (found == values.end() || !std::holds_alternative<std::int32_t>(found->second))
        return std::nullopt;
    return std::get<std::int32_t>(found->second);
}

std::optional<std::string> XSettings::string(const std::string& name) const {
    auto found = values.find(name);
    if (found == values.end() || !std::holds_alternative<std::string>(found->second))
        return std::nullopt;
    return std::get<std::string>(found->second);
}

std::optional<XSettings> XSettings::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || (bytes[0] != kLeastSignificantFirst && bytes[0] != kMostSignificantFirst))
        return std::nullopt;
    Reader reader(bytes, bytes[0] == kMostSignificantFirst);
    reader.skip(4);
    XSettings settings;
    settings.serial = reader.card32();
    const std::uint32_t count = reader.card32();
    // The loop ends at the first read past the end, however large the count claims to be.
    for (std::uint32_t i = 0; i < count && !reader.failed(); ++i) {
        const std::uint8_t type = reader.card8();
        reader.skip(1);
        std::string name = reader.padded(reader.card16());
        reader.skip(4); // the serial of its last change
        XSettingValue value;
        switch (type) {
        case kInteger:
            value = static_cast<std::int32_t>(reader.card32());
            break;
        case kString:
            value = reader.padded(reader.card32());
            break;
        case kColor: {
            XSettingColor color;
            color.red = reader.card16();
            // Blue precedes green in the property, unlike in XSettingColor, so these reads must
            // not be rearranged to match the struct.
            color.blue = reader.card16();
            color.green = reader.card16();
            color.alpha = reader.card16();
            value = color;
            break;
        }
        default:
            // Its length is unknown, so nothing after it can be found.
            return std::nullopt;
        }
        // The failure test comes first so that a truncated entry is never stored; emplace reports
        // false for a name already present.
        if (reader.failed() || !settings.values.emplace(std::move(name), std::move(value)).second)
            return std::nullopt;
    }
    // Needed for a header cut short: count then reads as 0 and the loop never runs, which would
    // otherwise pass for a valid property without settings.
    if (reader.failed())
        return std::nullopt;
    return settings;
}

} // namespace ferrow::platform::x11
