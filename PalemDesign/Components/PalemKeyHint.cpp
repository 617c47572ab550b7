/*
 * Draws a hint as a run of keycaps and a caption, and derives its fixed size and spoken name from
 * the same data. The caps are not child widgets: they are measured and painted through
 * PalemKeycap's static functions. sizeFor and paintEvent step through the keys with the same
 * widths and spacing, so they have to change together.
 */
#include "PalemDesign/Components/PalemKeyHint.h"

#include "Helpers/Palem/PalemKeyLabels.h"
#include "PalemDesign/Components/PalemKeycap.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/OneLine.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace palem {
namespace {

QString keyText(const std::string& key) {
    return QString::fromStdString(key);
}

// The label is one line.
QString labelText(const KeyHint& hint) {
    return oneLine(hint.label);
}

double labelWidth(const QString& label) {
    return label.isEmpty() ? 0 : QFontMetricsF(Font::caption()).horizontalAdvance(label);
}

} // namespace

PalemKeyHint::PalemKeyHint(KeyHint hint, QWidget* parent)
    : QWidget(parent), hint_(std::move(hint)) {
    setAttribute(Qt::WA_TranslucentBackground);
    apply();
}

void PalemKeyHint::setHint(KeyHint hint) {
    if (hint == hint_)
        return;
    // The hint is stored first because apply reads hint_ for both the name and the size.
    hint_ = std::move(hint);
    apply();
    update();
}

void PalemKeyHint::apply() {
    setAccessibleName(spokenLabel(hint_));
    setFixedSize(sizeFor(hint_));
}

QString PalemKeyHint::spokenLabel(const KeyHint& hint) {
    QStringList parts;
    for (const std::string& key : hint.keys)
        parts.append(QString::fromStdString(PalemKeyLabels::spokenCap(key)));
    const QString label = labelText(hint);
    // An empty label is left out, as joining it would put a stray space at the end.
    if (!label.isEmpty())
        parts.append(label);
    return parts.join(QLatin1Char(' '));
}

QSize PalemKeyHint::sizeFor(const KeyHint& hint) {
    // Each cap counts with the gap after it. Caps of 20 and 30 make 20 + 4 + 30 + 4 = 58; a label
    // of 25 brings that to 83, while without a label the last gap is dropped, leaving 54. With
    // neither keys nor label the sum would be -4, hence the floor at zero.
    double width = 0;
    for (const std::string& key : hint.keys)
        width += PalemKeycap::sizeFor(keyText(key)).width() + spacing;
    const QString label = labelText(hint);
    if (label.isEmpty())
        width = std::max(0.0, width - spacing);
    else
        width += labelWidth(label);
    const double lineHeight = QFontMetricsF(Font::caption()).height();
    const double height = std::max<double>(PalemKeycap::capHeight, lineHeight);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void PalemKeyHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double middle = height() / 2.0;
    double x = 0;
    for (const std::string& key : hint_.keys) {
        const QString text = keyText(key);
        const QSize cap = PalemKeycap::sizeFor(text);
        // The widget is passed along only to resolve the cap's colours.
        PalemKeycap::paint(painter, QRectF(QPointF(x, middle - cap.height() / 2.0), QSizeF(cap)),
                           text, *this);
        x += cap.width() + spacing;
    }
    const QString label = labelText(hint_);
    if (label.isEmpty())
        return;
    painter.setFont(Font::caption());
    painter.setPen(Color::textSubdued().resolved(*this));
    // x already includes the gap after the last cap, so the label takes exactly the remaining
    // width.
    painter.drawText(QRectF(x, 0, width() - x, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

} // namespace palem
