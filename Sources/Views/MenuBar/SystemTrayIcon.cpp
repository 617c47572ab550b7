/*
 * Forwards the tray interface to a QSystemTrayIcon and narrows its activation signal to the clicks
 * that open a menu. An accepted activation calls the stored handler, and popUp then places and
 * runs the menu it is given.
 */
#include "Views/MenuBar/SystemTrayIcon.h"

#include <QCursor>
#include <QMenu>

namespace ferrow {

SystemTrayIcon::SystemTrayIcon() : icon_(std::make_unique<QSystemTrayIcon>()) {
    // The icon is both sender and context, so the connection ends with it. Until setClickHandler
    // has stored a handler, clicks are dropped.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (opensMenu(reason) && handler_)
                             handler_();
                     });
}

SystemTrayIcon::~SystemTrayIcon() = default;

bool SystemTrayIcon::opensMenu(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::MiddleClick:
        return true;
    // A double click arrives as a click first; one menu is enough.
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
    return false;
}

bool SystemTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::setIdentifier(const QString& identifier) {
    icon_->setObjectName(identifier);
}

void SystemTrayIcon::setIcon(const QIcon& icon) {
    icon_->setIcon(icon);
}

void SystemTrayIcon::setToolTip(const QString& text) {
    icon_->setToolTip(text);
}

void SystemTrayIcon::setVisible(bool visible) {
    icon_->setVisible(visible);
}

bool SystemTrayIcon::isVisible() const {
    return icon_->isVisible();
}

void SystemTrayIcon::setClickHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

void SystemTrayIcon::popUp(QMenu& menu) {
    // Under the item where the tray tells its place, else at the pointer that clicked it.
    const QRect place = icon_->geometry();
    // bottomLeft lies on the last pixel row inside the item: a place at (100, 0) sized 22 by 22
    // gives (100, 21). exec runs its own event loop until the menu closes, which makes this call
    // block.
    menu.exec(place.isValid() ? place.bottomLeft() : QCursor::pos());
}

} // namespace ferrow
