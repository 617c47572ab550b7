#include "PalemDesign/Utilities/MenuText.h"

#include "PalemDesign/Utilities/OneLine.h"

namespace palem {

QString menuText(const QString& text) {
    return oneLine(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace palem
