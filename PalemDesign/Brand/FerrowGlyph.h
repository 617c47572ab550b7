#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace palem {

// Ferrow's glyph: two small windows joined by an arrowed arc, on a 24-unit grid.
struct FerrowGlyph {
    // The path in the largest square centred in `rect`.
    static QPainterPath path(const QRectF& rect);
};

// The glyph stroked in a square of `size` points; `stroke` is in grid units, so the line
// scales with the glyph.
class FerrowGlyphView final : public QWidget {
public:
    FerrowGlyphView(double size, double stroke, QWidget* parent = nullptr);

    // Strokes the glyph into `square`; also used where the glyph is drawn without a widget.
    static void paint(QPainter& painter, const QRectF& square, double stroke, const QColor& color);

    // Without a colour the glyph takes the widget's foreground.
    void setColor(std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    double stroke_;
    std::optional<QColor> color_;
};

} // namespace palem
