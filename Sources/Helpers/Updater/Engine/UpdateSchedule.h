#pragma once

#include "Foundation/Date.h"
#include "Helpers/Updater/Engine/Appcast.h"

#include <optional>

namespace palem::engine {

// When automatic checks fall due, and which phase of a phased rollout this installation is in.
struct UpdateSchedule {
    // Installations fall into this many groups; group g sees a phased item g intervals after
    // its publication.
    static constexpr int phaseGroupCount = 7;
    // A configured interval below this is taken as this, so that no setting checks in a loop.
    static constexpr double shortestInterval = 60;

    // Seconds from now until the next automatic check: an interval after the later of the last
    // completed check and the last attempt (so that a failing check is not retried at once), at
    // once when neither is known or the time has passed.
    static double delayUntilNextCheck(std::optional<ferrow::platform::Date> lastCheck,
                                      std::optional<ferrow::platform::Date> lastAttempt,
                                      double interval, ferrow::platform::Date now);

    // Whether an item has reached this installation's phase group; an item without a rollout
    // interval, or whose publication date is unknown, has reached every group.
    static bool hasReached(const AppcastItem& item, int phaseGroup, ferrow::platform::Date now);
};

} // namespace palem::engine
