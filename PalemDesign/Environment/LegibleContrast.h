#pragma once

#include <QColor>

class QWidget;

namespace palem {

// Stronger secondary text for a window and everything inside it; the nearest ancestor that
// set the switch decides, and a widget under none sees it off.
void palemLegibleContrast(QWidget& widget, bool legible);
bool legibleContrast(const QWidget& widget);

// The colour of secondary text in the widget: the subdued text colour under legible contrast,
// else the palette's secondary text.
QColor secondaryForeground(const QWidget& widget);

} // namespace palem
