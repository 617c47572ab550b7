/*
 * Answers two questions about one window-server listing: which Spaces are current, and which
 * display a rectangle lies on. Both use only the snapshot's own lists.
 */
#include "Models/WindowServerSnapshot.h"

namespace ferrow {

const WindowServerSnapshot& WindowServerSnapshot::empty() {
    static const WindowServerSnapshot snapshot{};
    return snapshot;
}

std::unordered_set<SpaceID> WindowServerSnapshot::currentSpaceIDs() const {
    std::unordered_set<SpaceID> ids;
    for (const auto& space : spaces)
        if (space.isCurrent)
            ids.insert(space.id);
    return ids;
}

std::optional<DisplayID> WindowServerSnapshot::display(const Rect& containing) const {
    const Rect rect = containing.standardized();
    // Written so that NaN sizes fail too.
    if (!(rect.width > 0) || !(rect.height > 0))
        return std::nullopt;
    const DisplayID* best = nullptr;
    double bestArea = 0;
    for (const auto& id : displayIDs) {
        auto frame = displayFrames.find(id);
        // A listed display without a frame cannot be chosen.
        if (frame == displayFrames.end())
            continue;
        auto overlap = frame->second.intersection(rect);
        // A display that merely touches the rectangle along an edge does not count.
        if (!overlap || !(overlap->width > 0) || !(overlap->height > 0))
            continue;
        const double area = overlap->width * overlap->height;
        // Strictly greater keeps the earlier display on a tie: overlaps of 300, 500 and 500 choose
        // the second.
        if (area > bestArea) {
            best = &id;
            bestArea = area;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace ferrow
