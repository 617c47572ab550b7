#pragma once

#include <QString>

class QFont;
class QWidget;

namespace palem {
class DynamicColor;
class PanelLabel;
} // namespace palem

namespace ferrow {

// A step's centred line of plain text in a size of the type scale and a token colour; one that
// wraps may take several lines, and keeps the breaks it is given.
palem::PanelLabel* centredText(const QString& text, const QFont& font,
                               const palem::DynamicColor& color, QWidget* parent,
                               bool wraps = false);

} // namespace ferrow
