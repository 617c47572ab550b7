/*
 * Flattens text to one line, then doubles each ampersand, so "AT&T" becomes "AT&&T"; UTF-8 input
 * is converted first.
 */
#include "PalemDesign/Utilities/MenuText.h"

#include "PalemDesign/Utilities/OneLine.h"

namespace palem {

QString menuText(const QString& text) {
    return oneLine(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString menuText(std::string_view text) {
    return menuText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace palem
