#pragma once

#include "Engine/Order/LaneInput.h"
#include "Models/SwitcherLayout.h"

#include <vector>

namespace ferrow {

namespace LaneBuilder {

// The lanes of one switcher opening, with the app and title being left and the order mode.
SwitcherLayout build(const LaneInput& input);

// Everything a search runs over, in lane `results`: the lanes' items without tabs and windowless
// apps, then every cached tab, then the windowless apps.
std::vector<SwitcherItem> searchCandidates(const LaneInput& input);

} // namespace LaneBuilder

} // namespace ferrow
