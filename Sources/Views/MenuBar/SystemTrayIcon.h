#pragma once

#include "Views/MenuBar/StatusTray.h"

#include <QSystemTrayIcon>

#include <memory>

namespace ferrow {

// The status item as a QSystemTrayIcon (a StatusNotifierItem or an XEmbed icon, as the desktop
// offers). It sets no context menu of its own, so every click reaches the click handler and the
// menu is built fresh for it.
class SystemTrayIcon final : public StatusTray {
public:
    SystemTrayIcon();
    ~SystemTrayIcon() override;

    bool isAvailable() const override;
    void setIdentifier(const QString& identifier) override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setClickHandler(std::function<void()> handler) override;
    void popUp(QMenu& menu) override;

    // Left, right and middle clicks all open the menu.
    static bool opensMenu(QSystemTrayIcon::ActivationReason reason);

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void()> handler_;
};

} // namespace ferrow
