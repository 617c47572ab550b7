#pragma once

#include <QFont>
#include <QString>

#include <string_view>

namespace palem {

// Outside text (titles, app names, captions) for a single line: every line and paragraph break
// and every tab becomes a space, "\r\n" one space.
QString oneLine(const QString& text);
QString oneLine(std::string_view text);
// `oneLine(text)` elided at the right to fit `width` in `font`.
QString elidedLine(std::string_view text, const QFont& font, double width);
QString elidedLine(const QString& text, const QFont& font, double width);

} // namespace palem
