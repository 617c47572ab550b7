#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace ferrow::platform::x11 {

struct XSettingColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t alpha = 0;
    friend bool operator==(const XSettingColor&, const XSettingColor&) = default;
};

using XSettingValue = std::variant<std::int32_t, std::string, XSettingColor>;

// The settings a desktop's settings manager publishes in the _XSETTINGS_SETTINGS property of
// the window that owns _XSETTINGS_S<screen>.
struct XSettings {
    std::uint32_t serial = 0;
    std::map<std::string, XSettingValue> values;

    std::optional<std::int32_t> integer(const std::string& name) const;
    std::optional<std::string> string(const std::string& name) const;

    // The property's bytes, in the manager's byte order. Nothing when they are damaged (cut
    // short, a length past the end, an unknown byte order or type, a name given twice): no
    // part of a damaged property is trusted.
    static std::optional<XSettings> parse(std::span<const std::uint8_t> bytes);
};

} // namespace ferrow::platform::x11
