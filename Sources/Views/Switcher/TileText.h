#pragma once

#include <QFont>
#include <QString>

#include <string_view>

namespace ferrow {

// Outside text (titles, app names) for a single line: line and paragraph breaks become spaces.
QString oneLine(std::string_view text);
// `oneLine(text)` elided at the right to fit `width` in `font`.
QString elidedLine(std::string_view text, const QFont& font, double width);
// The system font at a pixel size and weight.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace ferrow
