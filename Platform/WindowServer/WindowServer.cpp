/*
 * Converts rectangles to and from the dictionary form that window bounds take in the window list,
 * using the same four keys both ways.
 */
#include "WindowServer/WindowServer.h"

namespace ferrow::platform::cg {

std::optional<cf::Rect> rectFromDictionary(const cf::Value& value) {
    auto number = [&](std::string_view key) -> std::optional<double> {
        auto entry = cf::lookup(value, key);
        return entry ? cf::doubleValue(*entry) : std::nullopt;
    };
    auto x = number("X"), y = number("Y"), width = number("Width"), height = number("Height");
    // One missing or non-numeric entry voids the whole rectangle; no part defaults to zero.
    if (!x || !y || !width || !height)
        return std::nullopt;
    return cf::Rect{{*x, *y}, {*width, *height}};
}

cf::Dictionary dictionaryFromRect(const cf::Rect& rect) {
    return {{"X", rect.origin.x},
            {"Y", rect.origin.y},
            {"Width", rect.size.width},
            {"Height", rect.size.height}};
}

} // namespace ferrow::platform::cg
