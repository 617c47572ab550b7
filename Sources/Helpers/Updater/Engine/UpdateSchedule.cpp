/*
 * Works out due times from the dates passed in, keeping no state and reading no clock.
 */
#include "Helpers/Updater/Engine/UpdateSchedule.h"

#include <algorithm>
#include <cmath>

namespace palem::engine {

using ferrow::platform::Date;

double UpdateSchedule::delayUntilNextCheck(std::optional<Date> lastCheck,
                                           std::optional<Date> lastAttempt, double interval,
                                           Date now) {
    // Written as a negation so that NaN also falls back to the shortest interval.
    if (!(interval >= shortestInterval))
        interval = shortestInterval;
    std::optional<Date> last = lastCheck;
    if (lastAttempt && (!last || *lastAttempt > *last))
        last = lastAttempt;
    if (!last || !std::isfinite(last->secondsSince1970))
        return 0;
    // A last time in the future (a clock set back) counts from now.
    double since = std::max(0.0, now.secondsSince(*last));
    // With an interval of 3600 and a last check 600 seconds ago, 3000 remain.
    return std::max(0.0, interval - since);
}

bool UpdateSchedule::hasReached(const AppcastItem& item, int phaseGroup, Date now) {
    if (!item.phasedRolloutInterval || !item.publishedAt)
        return true;
    int group = std::clamp(phaseGroup, 0, phaseGroupCount - 1);
    // Group 0 sees the item at publication; group 3 with an 86400 second interval waits three
    // days.
    return now >= item.publishedAt->addingSeconds(*item.phasedRolloutInterval * group);
}

} // namespace palem::engine
