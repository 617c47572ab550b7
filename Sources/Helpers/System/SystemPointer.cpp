#include "Helpers/System/SystemPointer.h"

#include "Helpers/System/ValueReading.h"

namespace ferrow {

namespace cf = platform::cf;

namespace {

// The platform's rule with its origin at the bottom left: the left and bottom edges belong to the
// frame, the right and top edges do not. With y downward its bottom edge is our largest y.
bool contains(const cf::Rect& frame, const cf::Point& point) {
    return point.x >= frame.origin.x && point.x < frame.origin.x + frame.size.width &&
           point.y > frame.origin.y && point.y <= frame.origin.y + frame.size.height;
}

} // namespace

std::optional<DisplayID> SystemPointer::pointerDisplayID() const {
    const auto location = pointer_.mouseLocation();
    for (const auto& screen : screens_.screens())
        if (contains(screen.frame, location))
            return displayUUID(screen);
    return std::nullopt;
}

std::optional<DisplayID> SystemPointer::displayUUID(const platform::screens::Screen& screen) const {
    auto display = valuereading::integer<platform::cg::CGDirectDisplayID>(
        cf::lookup(screen.deviceDescription, platform::screens::NSScreenNumber));
    if (!display)
        return std::nullopt;
    return windowServer_.displayUUIDString(*display);
}

} // namespace ferrow
