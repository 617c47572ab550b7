#pragma once

#include "Models/AppRef.h"

#include <QWidget>

class QPainter;

namespace ferrow {

class AppIconProvider;

// An application's icon, or its letter tile when it has none, in a `size` square. The row or
// tile around it names the app, so it offers no accessible name of its own.
class AppIconView final : public QWidget {
public:
    AppIconView(AppRef app, double size, QWidget* parent = nullptr);
    AppIconView(AppRef app, double size, AppIconProvider& provider, QWidget* parent = nullptr);

    // Lists update their rows in place.
    void setApp(AppRef app);
    const AppRef& app() const { return app_; }

    // Draws what the view draws into `square`, for widgets that paint icons among other things.
    static void paint(QPainter& painter, const QRectF& square, const AppRef& app,
                      AppIconProvider& provider, double devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppRef app_;
    double size_;
    AppIconProvider& provider_;
};

} // namespace ferrow
