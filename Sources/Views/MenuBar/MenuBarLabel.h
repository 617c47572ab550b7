#pragma once

#include "Helpers/StatusMenu/MenuBarIconState.h"

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

namespace ferrow {

// The status item's label: the product glyph, dimmed unless Ferrow answers its shortcuts, with a
// small badge that says why it does not. The tray shows it as a picture; the widget is the one
// accessibility element that speaks the state.
class MenuBarLabel final : public QWidget {
public:
    explicit MenuBarLabel(MenuBarIconState state, QWidget* parent = nullptr);

    MenuBarIconState state() const { return state_; }
    void setState(MenuBarIconState state);

    // What a tooltip and a screen reader say for the state.
    static QString text(MenuBarIconState state);
    // The label's own size in points: the glyph, the badge and the padding.
    static QSizeF fittingSize(MenuBarIconState state);
    static double glyphOpacity(MenuBarIconState state);
    // The badge's symbol name, empty when the state has none.
    static const char* badge(MenuBarIconState state);

    // Draws the label with its top left at the origin, in `color`.
    static void paint(QPainter& painter, MenuBarIconState state, const QColor& color);
    static QPixmap pixmap(MenuBarIconState state, const QColor& color, qreal devicePixelRatio = 1);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarIconState state_;
};

} // namespace ferrow
