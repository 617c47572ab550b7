#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace palem {

// Ferrow's mark: the glyph on a dark rounded tile inside a glowing ring. Hidden from
// accessibility: whoever places it names the product.
class FerrowMarkView final : public QWidget {
public:
    explicit FerrowMarkView(double size, QWidget* parent = nullptr);

    static const QColor& ringColor();
    static const QColor& glyphColor();
    static const QColor& background();

    // Draws the mark into the `size` square centred in `bounds`.
    static void paint(QPainter& painter, const QRectF& bounds, double size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    QPixmap cache_;
};

} // namespace palem
