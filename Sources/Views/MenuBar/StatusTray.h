#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QMenu;

namespace ferrow {

// The place in the desktop's tray where the status item lives. Behind this seam so that the
// item's logic runs, and is tested, where no tray exists (the offscreen platform, a bare window
// manager).
class StatusTray {
public:
    virtual ~StatusTray() = default;

    // Whether a tray shows the item now; without one the item keeps its state all the same.
    virtual bool isAvailable() const = 0;
    virtual void setIdentifier(const QString& identifier) = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Called for every click that should open the menu, whichever button.
    virtual void setClickHandler(std::function<void()> handler) = 0;
    // Shows the menu at the item and returns when it has closed.
    virtual void popUp(QMenu& menu) = 0;
};

} // namespace ferrow
