/*
 * Paints one sidebar row by hand and keeps its selected state in the button's checked flag.
 * setSelected writes the flag and paintEvent picks the colours from it; a click alone leaves it as
 * it was. sizeHint and paintEvent use the same insets, so they have to change together.
 */
#include "PalemDesign/Settings/PalemSettingsSidebarRow.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace palem {
namespace {

// The row's measures; the gap and radius are off the scale.
constexpr int symbolFrame = 16;
constexpr int symbolSize = 14;
constexpr int gap = 7;
constexpr double selectionRadius = 6;

} // namespace

PalemSettingsSidebarRow::PalemSettingsSidebarRow(PalemSettingsSection section, QWidget* parent)
    : QAbstractButton(parent), section_(std::move(section)) {
    setObjectName(QStringLiteral("settings.sidebar.") + section_.title);
    setText(section_.title);
    setAccessibleName(section_.title);
    setFont(Font::body());
    // The selection is reported as the checked state, the nearest a button has to "selected".
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
}

void PalemSettingsSidebarRow::setSelected(bool selected) {
    // The shell calls this for its rows on each refresh, so an unchanged row skips the repaint.
    if (selected == isChecked())
        return;
    setChecked(selected);
    update();
}

QSize PalemSettingsSidebarRow::sizeHint() const {
    // A title 60 pixels wide asks for 16 + 7 + 60 = 83, plus the two side insets.
    const int textWidth = fontMetrics().horizontalAdvance(section_.title);
    return {Spacing::space8 + symbolFrame + gap + textWidth + Spacing::space8, rowHeight};
}

void PalemSettingsSidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so a changed palette shows without a stored colour to update.
    const QColor accent = palette().color(QPalette::Highlight);
    const bool selected = isChecked();
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), selectionRadius, selectionRadius);
        painter.fillPath(shape, accent);
    }
    const QColor symbolColour = selected ? QColor(Qt::white) : accent;
    const QColor titleColour = selected ? QColor(Qt::white) : Color::text().resolved(*this);

    const QRectF symbolRect(Spacing::space8, 0, symbolFrame, height());
    // In a row 28 high the centre is at 14, so the square spans 7 to 21 and sits one pixel inside
    // each side of the 16-wide frame.
    const QRectF square(symbolRect.center().x() - symbolSize / 2.0,
                        symbolRect.center().y() - symbolSize / 2.0, symbolSize, symbolSize);
    SystemSymbol::draw(painter, square, section_.systemImage, symbolColour);

    const int textLeft = Spacing::space8 + symbolFrame + gap;
    // A row narrower than its insets gives a width of zero instead of a negative one.
    const QRect textRect(textLeft, 0, std::max(0, width() - textLeft - Spacing::space8), height());
    painter.setFont(font());
    painter.setPen(titleColour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(section_.title, Qt::ElideRight, textRect.width()));
    if (hasFocus()) {
        painter.setPen(QPen(accent, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline
        // inside the row.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), selectionRadius,
                                selectionRadius);
    }
}

} // namespace palem
