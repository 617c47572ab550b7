#pragma once

#include "CoreFoundation/Geometry.h"
#include "CoreFoundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ferrow::platform::cg {

using CGWindowID = std::uint32_t;
using CGDirectDisplayID = std::uint32_t;

inline constexpr std::uint32_t kCGWindowListOptionAll = 0;
inline constexpr std::uint32_t kCGWindowListOptionOnScreenOnly = 1;
inline constexpr std::uint32_t kCGWindowListExcludeDesktopElements = 16;
inline constexpr CGWindowID kCGNullWindowID = 0;

// Keys of one window-list dictionary.
inline constexpr const char* kCGWindowNumber = "kCGWindowNumber";
inline constexpr const char* kCGWindowOwnerPID = "kCGWindowOwnerPID";
inline constexpr const char* kCGWindowOwnerName = "kCGWindowOwnerName";
inline constexpr const char* kCGWindowName = "kCGWindowName";
inline constexpr const char* kCGWindowLayer = "kCGWindowLayer";
inline constexpr const char* kCGWindowBounds = "kCGWindowBounds";
inline constexpr const char* kCGWindowIsOnscreen = "kCGWindowIsOnscreen";
inline constexpr const char* kCGWindowAlpha = "kCGWindowAlpha";

// The window server: its window list and the displays.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // CGWindowListCopyWindowInfo: normally a list of dictionaries, front to back; nothing when
    // the window server does not answer.
    virtual std::optional<cf::Value> copyWindowInfo(std::uint32_t options,
                                                    CGWindowID relativeToWindow) const = 0;
    // CGDisplayCreateUUIDFromDisplayID followed by CFUUIDCreateString.
    virtual std::optional<std::string> displayUUIDString(CGDirectDisplayID display) const = 0;
    // CGDisplayBounds: the zero rectangle for an unknown display.
    virtual cf::Rect displayBounds(CGDirectDisplayID display) const = 0;
};

// CGRectMakeWithDictionaryRepresentation: the keys "X", "Y", "Width" and "Height", each a number.
std::optional<cf::Rect> rectFromDictionary(const cf::Value& value);
cf::Dictionary dictionaryFromRect(const cf::Rect& rect);

} // namespace ferrow::platform::cg
