#include "Views/Switcher/TileText.h"

#include <QFontMetricsF>

namespace ferrow {

QString oneLine(std::string_view text) {
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : line) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' || unit == 0x85 ||
            unit == 0x2028 || unit == 0x2029 || unit == u'\t')
            c = QChar(u' ');
    }
    return line;
}

QString elidedLine(std::string_view text, const QFont& font, double width) {
    return QFontMetricsF(font).elidedText(oneLine(text), Qt::ElideRight, std::max(0.0, width));
}

QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace ferrow
