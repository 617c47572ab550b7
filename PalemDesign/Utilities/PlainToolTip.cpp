/*
 * Escapes text that Qt would take for rich text, so its tags show literally.
 */
#include "PalemDesign/Utilities/PlainToolTip.h"

#include <QTextDocument>

namespace palem {

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

} // namespace palem
