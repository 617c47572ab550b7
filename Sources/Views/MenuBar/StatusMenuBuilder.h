#pragma once

#include "Helpers/StatusMenu/StatusMenuModel.h"

#include <QIcon>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace ferrow {

// Turns the status menu's content into a QMenu: a bold header with the state's mark and its
// detail line, then the entries. Every entry carries its command's raw value as its data.
class StatusMenuBuilder {
public:
    // Called with the chosen entry.
    using Action = std::function<void(QAction& chosen)>;

    static std::unique_ptr<QMenu> menu(const StatusMenuModel& model, const Action& action);

    // The header's state image, drawn for the appearance of `widget`.
    static QIcon image(StatusMenuModel::Mark mark, const QWidget& widget);

private:
    static void header(QMenu& menu, const StatusMenuModel& model);
    static void item(QMenu& menu, const StatusMenuModel::Item& item, const Action& action);
    static QIcon symbol(const char* name, const QColor& color);
    static QIcon dot(bool filled, const QColor& color);
};

} // namespace ferrow
