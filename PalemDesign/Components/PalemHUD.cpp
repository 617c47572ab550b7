/*
 * Paints a rounded box holding a symbol, a title and a caption, and fixes the widget's size to
 * that content. The texts are set once in the constructor and have no setters, so the size is
 * worked out only there. sizeHint and paintEvent each derive the layout from the same fonts and
 * constants, so a change to one has to be matched in the other.
 */
#include "PalemDesign/Components/PalemHUD.h"

#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemShadow.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace palem {
namespace {

constexpr int symbolSize = 14;
constexpr int symbolGap = 10;
constexpr int lineGap = 1;
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 10;

const QColor content = QColor(245, 245, 247);
const QColor captionColour = QColor(185, 185, 190);
const QColor box = QColor::fromRgbF(30 / 255.f, 31 / 255.f, 35 / 255.f, 0.92f);

} // namespace

PalemHUD::PalemHUD(QString title, std::optional<QString> caption,
                   std::optional<QString> systemImage, QWidget* parent)
    : QWidget(parent), title_(oneLine(std::move(title))), systemImage_(std::move(systemImage)) {
    if (caption)
        caption_ = oneLine(*caption);
    // The corners outside the rounded shape stay unpainted and the box itself is slightly
    // see-through, so what lies behind must show.
    setAttribute(Qt::WA_TranslucentBackground);
    // Read as one element: the title, then the caption.
    setAccessibleName(caption_ ? title_ + QStringLiteral(", ") + *caption_ : title_);
    // sizeHint reads both texts and the symbol, so this has to come after they are stored.
    setFixedSize(sizeHint());
    palemShadow(*this, PalemShadow::medium());
}

QSize PalemHUD::sizeHint() const {
    const QFontMetricsF titleMetrics(Font::body());
    const QFontMetricsF captionMetrics(Font::caption());
    double textWidth = titleMetrics.horizontalAdvance(title_);
    double textHeight = titleMetrics.height();
    if (caption_) {
        textWidth = std::max(textWidth, captionMetrics.horizontalAdvance(*caption_));
        textHeight += lineGap + captionMetrics.height();
    }
    // A title 100 wide over a caption 140 wide, with a symbol, gives 140 + 32 + 24 = 196.
    double width = textWidth + 2 * horizontalPadding;
    if (systemImage_)
        width += symbolSize + symbolGap;
    // The symbol stands beside the text, so the taller of the two decides the height.
    const double height = std::max<double>(textHeight, systemImage_ ? symbolSize : 0);
    // Rounding up keeps a fractional text width from losing its last pixel.
    return {int(std::ceil(width)), int(std::ceil(height + 2 * verticalPadding))};
}

void PalemHUD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, Radius::large, Radius::large);
    painter.fillPath(shape, box);

    const QRectF inner =
        bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    double x = inner.left();
    if (systemImage_) {
        const QRectF square(x, inner.center().y() - symbolSize / 2.0, symbolSize, symbolSize);
        SystemSymbol::draw(painter, square, systemImage_->toStdString(), content);
        x += symbolSize + symbolGap;
    }
    const QFontMetricsF titleMetrics(Font::body());
    const QFontMetricsF captionMetrics(Font::caption());
    double textHeight = titleMetrics.height();
    if (caption_)
        textHeight += lineGap + captionMetrics.height();
    // Title and caption are centred as one block, beside a symbol that is centred on its own.
    // Without a caption the block is just the title line.
    double y = inner.center().y() - textHeight / 2;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setFont(Font::body());
    painter.setPen(content);
    painter.drawText(QRectF(x, y, inner.right() - x, titleMetrics.height()), flags, title_);
    if (!caption_)
        return;
    y += titleMetrics.height() + lineGap;
    painter.setFont(Font::caption());
    painter.setPen(captionColour);
    painter.drawText(QRectF(x, y, inner.right() - x, captionMetrics.height()), flags, *caption_);
}

} // namespace palem
