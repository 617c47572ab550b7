#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ferrow::bench {

// Whether a paint has reached one widget or one of its children (a widget covered by opaque
// children gets no paint of its own), seen through the application's event filter.
class PaintWatch final : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Runs the event loop until the widget has been painted.
    void waitForPaint(QWidget* widget) {
        target_ = widget;
        painted_ = false;
        while (!painted_)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !target_ || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == target_ || target_->isAncestorOf(widget))
            painted_ = true;
        return false;
    }

private:
    QWidget* target_ = nullptr;
    bool painted_ = false;
};

} // namespace ferrow::bench
