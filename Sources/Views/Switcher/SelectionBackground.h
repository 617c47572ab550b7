#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace ferrow {

// The decoration behind a tile or list row: an accent-tinted rounded rectangle with an accent
// line drawn inside its edge. Painted clear when unselected, so the shape never moves content.
struct SelectionBackground {
    bool isSelected = false;
    double cornerRadius = 0;
    double lineWidth = 0;

    static SelectionBackground previewTile(bool selected) { return {selected, 10, 2}; }
    static SelectionBackground iconTile(bool selected) { return {selected, 12, 2}; }
    static SelectionBackground listRow(bool selected) { return {selected, 8, 1.5}; }

    // Fills `rect` and strokes inside it; colours resolved from `widget`'s appearance.
    void paint(QPainter& painter, const QRectF& rect, const QWidget& widget) const;

    friend bool operator==(const SelectionBackground&, const SelectionBackground&) = default;
};

} // namespace ferrow
