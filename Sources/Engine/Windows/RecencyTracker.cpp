/*
 * Keeps the window order and, for the visit under way, a copy of the order from before it. A
 * change of focus first settles the old visit, restoring that copy if the stay was too short, and
 * then records the new one.
 */
#include "Engine/Windows/RecencyTracker.h"

#include <algorithm>
#include <unordered_set>

namespace ferrow {

namespace {

void erase(std::vector<WindowNumber>& order, WindowNumber window) {
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

} // namespace

// Moves the saved order out of the visit, so the caller must replace or reset visit_ afterwards. A
// threshold of 0 undoes nothing.
void RecencyTracker::undoVisitIfBrief(platform::Date now, double briefVisit) {
    if (!visit_ || !(briefVisit > 0))
        return;
    // A clock that went backwards gives a negative stay, which counts as brief.
    if (now.secondsSince(visit_->since) < briefVisit)
        order_ = std::move(visit_->orderBefore);
}

void RecencyTracker::focused(WindowNumber window, platform::Date at, double briefVisit) {
    if (visit_ && visit_->window == window)
        return;
    undoVisitIfBrief(at, briefVisit);
    visit_ = Visit{window, at, order_};
    erase(order_, window);
    order_.insert(order_.begin(), window);
}

void RecencyTracker::unfocused(platform::Date at, double briefVisit) {
    undoVisitIfBrief(at, briefVisit);
    visit_.reset();
}

void RecencyTracker::seed(const std::vector<WindowNumber>& windows) {
    std::unordered_set<WindowNumber> known(order_.begin(), order_.end());
    for (auto window : windows)
        if (known.insert(window).second)
            order_.push_back(window);
}

void RecencyTracker::remove(WindowNumber window) {
    erase(order_, window);
    if (!visit_)
        return;
    if (visit_->window == window) {
        visit_.reset();
        return;
    }
    // Otherwise undoing the visit later would bring the removed window back.
    erase(visit_->orderBefore, window);
}

} // namespace ferrow
