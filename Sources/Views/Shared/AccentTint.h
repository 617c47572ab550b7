#pragma once

class QWidget;

namespace ferrow {

// Gives the widget's controls (selections, focus rings, accent fills) the product's accent in
// the widget's current appearance; answers whether the palette had to change.
bool tintWithProductAccent(QWidget& widget);

} // namespace ferrow
