#pragma once

#include "Models/FerrowSettings.h"
#include "Models/Identifiers.h"
#include "Models/WindowInfo.h"
#include "Models/WindowOutline.h"
#include "Models/WindowServerSnapshot.h"

#include <optional>
#include <unordered_set>

namespace ferrow::HighlightPlanner {

enum class Moment { choosing, afterSwitching };

// The display's accessibility options that shape the outline.
struct DisplayOptions {
    bool reduceMotion = false;
    bool increaseContrast = false;
};

// The after-switch timing when the user asked the system to reduce motion.
inline constexpr WindowOutline::Timing reducedPulse = WindowOutline::Flash{0, 0.25, 0.15};

// The outline to draw around `window` at `moment`, or none. The Space, minimised and hidden
// tests apply only while choosing: the window just switched to is on screen by then.
std::optional<WindowOutline> outline(const WindowInfo& window, Moment moment,
                                     const std::unordered_set<SpaceID>& currentSpaceIDs,
                                     DisplayOptions display, int systemMajorVersion,
                                     const FerrowSettings& settings);
// The same, with the current Spaces of the registry's latest listing.
std::optional<WindowOutline> outline(const WindowInfo& window, Moment moment,
                                     const WindowServerSnapshot& snapshot, DisplayOptions display,
                                     int systemMajorVersion, const FerrowSettings& settings);

} // namespace ferrow::HighlightPlanner
