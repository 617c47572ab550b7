#pragma once

#include <Qt>

class QPainter;
class QWidget;

namespace palem {

// The thickness of the line that parts a bar from what it borders.
inline constexpr double hairlineWidth = 0.5;

// Draws the separator colour as a hairline along one of the widget's edges, its full length.
void drawHairline(QPainter& painter, const QWidget& widget, Qt::Edge edge);

} // namespace palem
