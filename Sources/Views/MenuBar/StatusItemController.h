#pragma once

#include "Helpers/StatusMenu/MenuBarIconState.h"
#include "Views/MenuBar/MenuBarLabel.h"
#include "Views/MenuBar/StatusTray.h"

#include <QPixmap>

#include <functional>
#include <memory>

class QMenu;
class QObject;

namespace ferrow {

// Ferrow's visible presence: the tray item with its label, tooltip and menu. Lives on the main
// thread for the life of the process.
class StatusItemController {
public:
    // Builds the menu for one opening, so that it shows the state of that moment.
    using MenuProvider = std::function<std::unique_ptr<QMenu>()>;

    // Shows the "on" label. Without a tray the item keeps its state and its menu still opens
    // through clicked().
    StatusItemController(std::unique_ptr<StatusTray> tray, std::function<void()> onClick,
                         MenuProvider menuProvider);
    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;
    ~StatusItemController();

    // Redraws the label and sets the width, tooltip and accessible text.
    void update(MenuBarIconState state);
    // Any click on the item: opens a freshly built menu and returns when it has closed.
    void clicked();

    // For the owner to show or hide the item.
    StatusTray& statusItem() { return *statusItem_; }
    const MenuBarLabel& host() const { return host_; }
    // The item's width in points: never narrower than the smallest menu-bar slot.
    double length() const { return length_; }
    // The picture the tray shows: the label centred in the item's width.
    static QPixmap itemImage(MenuBarIconState state, const QColor& color,
                             qreal devicePixelRatio = 1);
    static double length(MenuBarIconState state);

private:
    void configureButton();
    void redraw();

    std::unique_ptr<StatusTray> statusItem_;
    MenuBarLabel host_;
    std::function<void()> onClick_;
    MenuProvider menuProvider_;
    double length_ = 0;
    // Redraws the label when the desktop's appearance (light or dark) changes.
    std::unique_ptr<QObject> paletteWatch_;
    // A tray can report a click while the menu is open; one menu at a time.
    bool menuOpen_ = false;
};

} // namespace ferrow
