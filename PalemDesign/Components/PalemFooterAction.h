#pragma once

#include <QString>
#include <QUuid>
#include <Qt>

#include <functional>
#include <optional>

namespace palem {

// One icon-only command for the bottom edge of a panel. The key and modifiers travel with it for
// the host's own key handling; no view of the library turns them into a shortcut.
class PalemFooterAction {
public:
    PalemFooterAction(QString icon, QString tooltip, std::optional<Qt::Key> shortcut,
                      Qt::KeyboardModifiers modifiers, std::optional<QString> accessibilityID,
                      std::function<void()> action);
    PalemFooterAction(QString icon, QString tooltip, std::optional<QString> accessibilityID,
                      std::function<void()> action);

    // Fresh for every new action value; copies keep it.
    const QUuid& id() const { return id_; }
    // A system symbol name.
    const QString& icon() const { return icon_; }
    // The button's tooltip and spoken label.
    const QString& tooltip() const { return tooltip_; }
    std::optional<Qt::Key> shortcut() const { return shortcut_; }
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }
    const std::optional<QString>& accessibilityID() const { return accessibilityID_; }

    void run() const;

private:
    QUuid id_ = QUuid::createUuid();
    QString icon_;
    QString tooltip_;
    std::optional<Qt::Key> shortcut_;
    Qt::KeyboardModifiers modifiers_;
    std::optional<QString> accessibilityID_;
    std::function<void()> action_;
};

} // namespace palem
