#pragma once

#include "Models/SwitcherLayout.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace ferrow {

class SwitcherViewModel;

// The context menu of one switcher item: switch to it, act on its window or app, pin it, never
// show it, or start a rule for the app the switch began from. Built afresh from the item and the
// live session each time it opens. The window and app actions keep the session open; the layout
// is rebuilt at once.
class SwitcherItemMenu {
public:
    // Each entry's action carries its kind (as an int) in QAction::data().
    enum class Entry { switchTo, closeWindow, minimise, hideApp, quitApp, pin, neverShow, addRule };

    // One line of the menu: an entry with its title, or a divider when `entry` is none.
    struct Line {
        std::optional<Entry> entry;
        QString title;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // The menu's lines, top to bottom, as shown now; titles are the displayed text.
    static std::vector<Line> lines(const SwitcherViewModel& model, const SwitcherItem& item);
    static std::unique_ptr<QMenu> menu(SwitcherViewModel& model, const SwitcherItem& item);

    // The entry an action of such a menu stands for; none for dividers and foreign actions.
    static std::optional<Entry> entryOf(const QAction& action);
    // The first action of `menu` for the entry, or null.
    static QAction* action(const QMenu& menu, Entry entry);
};

} // namespace ferrow
