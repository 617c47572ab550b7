#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace palem {

// The ring's width; a control keeps this much room around the shape it rings.
inline constexpr double focusRingWidth = 2;

// Draws the keyboard focus ring just outside a rounded shape, in the accent at half strength, as
// the system's ring follows a control's outline.
void drawFocusRing(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius);

} // namespace palem
