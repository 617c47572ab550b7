/*
 * Draws an app's icon from the provider, or its letter tile when the provider returns null. The
 * view keeps only the app and the square's size, and paintEvent hands both to the static paint.
 * The provider is asked on each paint, so an icon found later appears at the next repaint.
 */
#include "Views/Shared/AppIconView.h"

#include "Views/Shared/AppIconProvider.h"
#include "Views/Shared/LetterTile.h"

#include <QPainter>

#include <cmath>

namespace ferrow {

AppIconView::AppIconView(AppRef app, double size, QWidget* parent)
    : AppIconView(std::move(app), size, AppIconProvider::shared(), parent) {}

AppIconView::AppIconView(AppRef app, double size, AppIconProvider& provider, QWidget* parent)
    : QWidget(parent), app_(std::move(app)), size_(size), provider_(provider) {
    // A fractional size is rounded up, so 22.5 gives a widget 23 wide, and paintEvent centres the
    // exact square in it.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppIconView::setApp(AppRef app) {
    if (app == app_)
        return;
    app_ = std::move(app);
    update();
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF square(QRectF(rect()).center() - QPointF(size_ / 2, size_ / 2),
                        QSizeF(size_, size_));
    paint(painter, square, app_, provider_, devicePixelRatioF());
}

void AppIconView::paint(QPainter& painter, const QRectF& square, const AppRef& app,
                        AppIconProvider& provider, double devicePixelRatio) {
    if (const QIcon* icon = provider.icon(app.bundleID)) {
        // Scaled to fill the square, also when the app ships only a small picture.
        const QPixmap picture = icon->pixmap(square.size().toSize(), devicePixelRatio);
        // The painter may be the caller's own, so its render hints are put back.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(square, picture, QRectF(picture.rect()));
        painter.restore();
        return;
    }
    painter.drawPixmap(square.topLeft(), LetterTile::pixmap(app.name, app.bundleID, square.width(),
                                                            devicePixelRatio));
}

} // namespace ferrow
