/*
 * Decides whether a window gets an outline and with what shape, glow and timing; it draws nothing
 * and keeps no state. Both public overloads end in plan(): the one taking a snapshot first works
 * out the current Spaces, the other applies the tests that hold only while choosing. An empty
 * result means no outline, be it through a setting, the window's visibility or its size.
 */
#include "Engine/Highlight/HighlightPlanner.h"

namespace ferrow::HighlightPlanner {

namespace {

constexpr double smallestSide = 40;
constexpr int roundedSystemVersion = 26;
constexpr double cornerRadiusBefore26 = 10;
constexpr double cornerRadiusFrom26 = 20;
constexpr double lineWidth = 1.5;
constexpr double contrastLineWidth = 2.0;
constexpr double glowRadius = 12;
constexpr double choosingFadeIn = 0.08;
constexpr WindowOutline::Flash afterSwitchFlash{0.12, 0.15, 0.45};

// A window without a Space ID passes the Space test; being minimised or in a hidden app still
// rules it out.
bool isHiddenFromChoosing(const WindowInfo& window,
                          const std::unordered_set<SpaceID>& currentSpaceIDs) {
    return (window.spaceID && !currentSpaceIDs.contains(*window.spaceID)) || window.isMinimized ||
           window.isAppHidden;
}

// Frames come from outside: one that is not finite has nothing to outline.
bool isLargeEnough(const Rect& frame) {
    // An infinite width would pass the size tests alone. The limit is inclusive: 40 by 40 passes,
    // 39 by 800 does not.
    return frame.isFinite() && frame.width >= smallestSide && frame.height >= smallestSide;
}

std::optional<WindowOutline> plan(const WindowInfo& window, Moment moment, DisplayOptions display,
                                  int systemMajorVersion, const FerrowSettings& settings) {
    const bool choosing = moment == Moment::choosing;
    if (!(choosing ? settings.highlightWhileChoosing : settings.highlightAfterSwitching))
        return std::nullopt;
    if (!isLargeEnough(window.frame))
        return std::nullopt;

    WindowOutline outline;
    outline.frame = window.frame;
    outline.color = settings.highlightColor;
    // Full screen wins over the version. Version 0, the environment's default, is below 26 and
    // gives radius 10.
    if (window.isFullScreen)
        outline.cornerRadius = 0;
    else
        outline.cornerRadius =
            systemMajorVersion < roundedSystemVersion ? cornerRadiusBefore26 : cornerRadiusFrom26;
    if (display.increaseContrast) {
        outline.lineWidth = contrastLineWidth;
        outline.glowRadius = 0;
    } else {
        outline.lineWidth = lineWidth;
        // Reduced motion drops the glow only after switching; while choosing, the glow stays and
        // just the fade-in goes to 0.
        outline.glowRadius = display.reduceMotion && !choosing ? 0 : glowRadius;
    }
    if (choosing)
        outline.timing = WindowOutline::Appear{display.reduceMotion ? 0 : choosingFadeIn};
    else
        outline.timing = display.reduceMotion ? reducedPulse : afterSwitchFlash;
    return outline;
}

} // namespace

std::optional<WindowOutline> outline(const WindowInfo& window, Moment moment,
                                     const std::unordered_set<SpaceID>& currentSpaceIDs,
                                     DisplayOptions display, int systemMajorVersion,
                                     const FerrowSettings& settings) {
    if (moment == Moment::choosing && isHiddenFromChoosing(window, currentSpaceIDs))
        return std::nullopt;
    return plan(window, moment, display, systemMajorVersion, settings);
}

std::optional<WindowOutline> outline(const WindowInfo& window, Moment moment,
                                     const WindowServerSnapshot& snapshot, DisplayOptions display,
                                     int systemMajorVersion, const FerrowSettings& settings) {
    // The Spaces matter only for a window on a Space while choosing.
    const bool needsSpaces = moment == Moment::choosing && window.spaceID;
    // The empty set is never consulted: the Space test reads it only while choosing and for a
    // window with a Space ID.
    return outline(window, moment,
                   needsSpaces ? snapshot.currentSpaceIDs() : std::unordered_set<SpaceID>{},
                   display, systemMajorVersion, settings);
}

} // namespace ferrow::HighlightPlanner
