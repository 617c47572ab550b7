#pragma once

#include "PalemDesign/Components/PalemKeyHintBar.h"
#include "Views/Switcher/SwitcherHeader.h"

namespace ferrow {

// What the panel's height limit holds besides a body: the header above it, the key-hint bar
// below.
inline constexpr int bodyChromeHeight =
    SwitcherHeader::barHeight + palem::PalemKeyHintBar::barHeight;

// The scroll value nearest `value` at which a view `viewHeight` high shows the span from `top`
// to `bottom` whole: the least scrolling that brings an item into view.
int leastScrollShowing(int value, int viewHeight, double top, double bottom);

} // namespace ferrow
