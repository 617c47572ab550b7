/*
 * Turns breaks and tabs into spaces and, on request, elides the result to a width; the UTF-8
 * overloads convert and delegate.
 */
#include "PalemDesign/Utilities/OneLine.h"

#include <QFontMetricsF>

#include <algorithm>

namespace palem {

QString oneLine(const QString& text) {
    QString line = text;
    // Must precede the loop, which would otherwise turn the pair into two spaces.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : line) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' || unit == 0x85 ||
            unit == 0x2028 || unit == 0x2029 || unit == u'\t')
            c = QChar(u' ');
    }
    return line;
}

QString oneLine(std::string_view text) {
    return oneLine(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QString elidedLine(const QString& text, const QFont& font, double width) {
    // A negative width, as from a layout with no room left, counts as zero.
    return QFontMetricsF(font).elidedText(oneLine(text), Qt::ElideRight, std::max(0.0, width));
}

QString elidedLine(std::string_view text, const QFont& font, double width) {
    return elidedLine(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), font,
                      width);
}

} // namespace palem
