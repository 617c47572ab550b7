#include "Views/Highlight/GlowBand.h"

#include "Views/Highlight/GlowBlur.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace ferrow {
namespace {

// The layer shadow that makes the glow blurs with a deviation of half its radius; three of them
// reach every pixel the blur touches.
double sigma(double glowRadius) {
    return glowRadius / 2;
}
double blurReach(double glowRadius) {
    return std::ceil(3 * sigma(glowRadius));
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

struct Part {
    double from;
    double length;
    double to;
    double toLength;
};

// One axis of the piece in three parts: before the split, the pixel stretched over the panel's
// extra length, and after it.
std::array<Part, 3> parts(int length, int split, int stretch) {
    const int middle = stretch > 0 ? 1 : 0;
    const int after = split + middle;
    return {Part{0, double(split), 0, double(split)},
            Part{double(split), double(middle), double(split), double(middle + stretch)},
            Part{double(after), double(length - after), double(after + stretch),
                 double(length - after)}};
}

} // namespace

GlowBand::Span GlowBand::span(int panelLength, double outlineStart, double outlineLength,
                              double core) {
    if (outlineLength <= core)
        return {panelLength, panelLength, outlineStart, outlineLength};
    const int stretch = static_cast<int>(std::floor(outlineLength - core));
    const double pieceOutline = outlineLength - stretch;
    return {panelLength - stretch, static_cast<int>(std::floor(outlineStart + pieceOutline / 2)),
            outlineStart, pieceOutline};
}

void GlowBand::drawPiece(const Key& key) {
    const QRectF outline(key.horizontal.outlineStart, key.vertical.outlineStart,
                         key.horizontal.outlineLength, key.vertical.outlineLength);
    const QPainterPath path = roundedPath(outline, key.cornerRadius);
    const QSize pixels(static_cast<int>(std::ceil(key.horizontal.length * key.pixelRatio)),
                       static_cast<int>(std::ceil(key.vertical.length * key.pixelRatio)));

    piece_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    piece_.setDevicePixelRatio(key.pixelRatio);
    piece_.fill(Qt::transparent);
    QPainter painter(&piece_);
    painter.setRenderHint(QPainter::Antialiasing);
    if (key.glowRadius > 0 && key.style.glowOpacity > 0) {
        // A stroke twice the line's width with its blurred shadow under it, then everything
        // inside the outline cleared, so the glow never lies over the window's content.
        QImage bloom(pixels, QImage::Format_ARGB32_Premultiplied);
        bloom.setDevicePixelRatio(key.pixelRatio);
        bloom.fill(Qt::transparent);
        QPainter bloomPainter(&bloom);
        bloomPainter.setRenderHint(QPainter::Antialiasing);
        bloomPainter.strokePath(path, QPen(key.style.color, 2 * key.lineWidth));
        bloomPainter.end();
        QImage shadow = bloom;
        blurImage(shadow, sigma(key.glowRadius) * key.pixelRatio);
        bloomPainter.begin(&shadow);
        bloomPainter.drawImage(QPointF(0, 0), bloom);
        bloomPainter.setRenderHint(QPainter::Antialiasing);
        bloomPainter.setCompositionMode(QPainter::CompositionMode_Clear);
        bloomPainter.fillPath(path, Qt::black);
        bloomPainter.end();
        painter.setOpacity(key.style.glowOpacity);
        painter.drawImage(QPointF(0, 0), shadow);
    }
    if (key.lineWidth > 0) {
        painter.setOpacity(key.style.lineOpacity);
        painter.strokePath(path, QPen(key.style.color, key.lineWidth));
    }
}

void GlowBand::paint(QPainter& painter, const GlowGeometry& geometry, const GlowStyle& style,
                     double pixelRatio) {
    // Past the corners the straight sides need room for the blur and the line on both sides of
    // the stretched pixel, so that it carries no trace of a corner and the middle stays empty.
    const double core =
        2 * geometry.cornerRadius + 2 * (blurReach(geometry.glowRadius) + geometry.lineWidth) + 4;
    const Key key{
        span(geometry.panel.width(), geometry.outline.x(), geometry.outline.width(), core),
        span(geometry.panel.height(), geometry.outline.y(), geometry.outline.height(), core),
        geometry.cornerRadius,
        geometry.lineWidth,
        geometry.glowRadius,
        style,
        pixelRatio};
    if (key_ != key) {
        drawPiece(key);
        key_ = key;
    }

    const auto columns = parts(key.horizontal.length, key.horizontal.split,
                               geometry.panel.width() - key.horizontal.length);
    const auto rows = parts(key.vertical.length, key.vertical.split,
                            geometry.panel.height() - key.vertical.length);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < columns.size(); ++column) {
            // The middle of both axes lies inside the outline, where nothing is drawn.
            if (row == 1 && column == 1)
                continue;
            const Part& c = columns[column];
            const Part& r = rows[row];
            if (c.length <= 0 || r.length <= 0)
                continue;
            painter.drawImage(QRectF(c.to, r.to, c.toLength, r.toLength), piece_,
                              QRectF(c.from * pixelRatio, r.from * pixelRatio,
                                     c.length * pixelRatio, r.length * pixelRatio));
        }
    }
}

} // namespace ferrow
