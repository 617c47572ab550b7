#pragma once

#include "Foundation/Date.h"
#include "Models/Identifiers.h"

#include <optional>
#include <vector>

namespace ferrow {

// The order in which windows were last in front, most recent first. A visit shorter than the
// brief-visit threshold is undone, so a glance at a window does not change the previous window.
// The caller passes every moment and the threshold in seconds; the tracker has no clock.
class RecencyTracker {
public:
    void focused(WindowNumber window, platform::Date at, double briefVisit);
    void unfocused(platform::Date at, double briefVisit);
    // Appends, in the given front-to-back order, the windows not known yet.
    void seed(const std::vector<WindowNumber>& windows);
    void remove(WindowNumber window);

    const std::vector<WindowNumber>& order() const { return order_; }

    friend bool operator==(const RecencyTracker&, const RecencyTracker&) = default;

private:
    struct Visit {
        WindowNumber window = 0;
        platform::Date since;
        std::vector<WindowNumber> orderBefore;
        friend bool operator==(const Visit&, const Visit&) = default;
    };

    void undoVisitIfBrief(platform::Date now, double briefVisit);

    std::vector<WindowNumber> order_;
    std::optional<Visit> visit_;
};

} // namespace ferrow
