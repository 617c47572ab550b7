/*
 * Watches mouse presses through an event filter on the application, installed only while the watch
 * is on, and calls back for those outside the widget's rectangle.
 */
#include "PalemDesign/Utilities/OutsideClickWatch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace palem {

OutsideClickWatch::OutsideClickWatch(QWidget& widget, Qt::MouseButtons buttons,
                                     std::function<void()> onClick)
    : widget_(widget), buttons_(buttons), onClick_(std::move(onClick)) {}

OutsideClickWatch::~OutsideClickWatch() {
    setOn(false);
}

void OutsideClickWatch::setOn(bool on) {
    // Keeps installing and removing the filter paired with on_.
    if (on == on_)
        return;
    on_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool OutsideClickWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !on_)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!(buttons_ & mouse->button()))
        return false;
    // A press comes to the window first and then to the widget under it; the widget tells.
    const auto* target = qobject_cast<QWidget*>(watched);
    // The window's own QWindow object is not a QWidget, so the cast drops that delivery.
    if (target == nullptr || target->window() != widget_.window())
        return false;
    // Global coordinates are mapped because the event's local position belongs to the watched
    // widget.
    const QPoint local = widget_.mapFromGlobal(mouse->globalPosition().toPoint());
    if (!widget_.rect().contains(local))
        onClick_();
    return false;
}

} // namespace palem
