#pragma once

#include "CoreFoundation/Geometry.h"
#include "CoreFoundation/Value.h"

#include <vector>

namespace ferrow::platform::screens {

// The key of a screen's display id (a number) in its device description.
inline constexpr const char* NSScreenNumber = "NSScreenNumber";

struct Screen {
    cf::Dictionary deviceDescription;
    cf::Rect frame; // global coordinates, top-left origin
    friend bool operator==(const Screen&, const Screen&) = default;
};

// NSScreen.screens: the first is the main screen, the one with the menu bar.
class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<Screen> screens() const = 0;
};

} // namespace ferrow::platform::screens
