/*
 * Measures and paints a single key as a rounded cap with centred text. The static sizeFor and
 * paint do the actual work, so other widgets can draw caps with their own painter, while an
 * instance keeps one key and renews its size and spoken name through apply when that key changes.
 */
#include "PalemDesign/Components/PalemKeycap.h"

#include "Helpers/Palem/PalemKeyLabels.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace palem {
namespace {

constexpr double sidePadding = 4;

} // namespace

PalemKeycap::PalemKeycap(QString key, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    key_ = std::move(key);
    apply();
}

void PalemKeycap::setKey(QString key) {
    if (key == key_)
        return;
    // apply works from key_, so the new key has to be stored before it.
    key_ = std::move(key);
    apply();
    update();
}

void PalemKeycap::apply() {
    // The cap is read as its key ("Up Arrow" for "↑"); it has nothing inside to read.
    setAccessibleName(QString::fromStdString(PalemKeyLabels::spokenCap(key_.toStdString())));
    setFixedSize(sizeFor(key_));
}

QSize PalemKeycap::sizeFor(const QString& key) {
    const double text = QFontMetricsF(Font::tag()).horizontalAdvance(key);
    // A text 13.2 wide gives 13.2 + 8 = 21.2, rounded up to 22. Short keys fall back to the
    // minimum width.
    const int width = static_cast<int>(std::ceil(text + 2 * sidePadding));
    return {std::max(minimumCapWidth, width), capHeight};
}

void PalemKeycap::paint(QPainter& painter, const QRectF& cap, const QString& key,
                        const QWidget& colours) {
    // The painter may belong to a caller that goes on drawing, so the font, pen and render hint
    // set here are undone at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(cap, Radius::small, Radius::small);
    painter.fillPath(shape, Color::surfaceTertiary().resolved(colours));
    painter.setFont(Font::tag());
    painter.setPen(Color::text().resolved(colours));
    painter.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, key);
    painter.restore();
}

void PalemKeycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), key_, *this);
}

} // namespace palem
