#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QPainter;
class QPointF;

namespace ferrow {

// A white label on a dark translucent rounded square: the number and state badges drawn on
// pictures. Painted by the tile that holds it, so a tile stays one widget.
struct DarkBadge {
    std::string text;
    std::optional<std::string> systemImage;
    QFont::Weight weight = QFont::DemiBold;

    // At least 16 x 16: a one-digit badge is a square.
    QSizeF size() const;
    // Drawn with its top-left corner at `origin`; a trailing anchor is the caller's to compute.
    void paint(QPainter& painter, QPointF origin) const;

    friend bool operator==(const DarkBadge&, const DarkBadge&) = default;
};

// A transparent layer over a tile's child widgets (its icons), where the tile paints what lies
// on top of them: the badges. It covers the tile and takes no pointer events.
class BadgeLayer final : public QWidget {
public:
    BadgeLayer(QWidget& tile, std::function<void(QPainter&)> paint);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QPainter&)> paint_;
};

} // namespace ferrow
