#include "Views/MenuBar/StatusMenuBuilder.h"

#include "PalemDesign/Tokens/DynamicColor.h"
#include "PalemDesign/Utilities/MenuText.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace ferrow {
namespace {

using Mark = StatusMenuModel::Mark;

constexpr int markSize = 12;

// The system's green and orange, as the status marks of other menus show them.
const palem::DynamicColor& green() {
    static const palem::DynamicColor color{QColor(52, 199, 89), QColor(48, 209, 88)};
    return color;
}
const palem::DynamicColor& orange() {
    static const palem::DynamicColor color{QColor(255, 149, 0), QColor(255, 159, 10)};
    return color;
}

// Menus take Command keys as Control keys here, as Qt does for menus everywhere: an open popup
// closes when Alt goes down, so an Alt key could never reach it.
QKeySequence keyEquivalent(const std::string& key) {
    const QString text = QString::fromStdString(key).toUpper();
    if (text.size() != 1)
        return {};
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(text.front().unicode())));
}

// The header is disabled, yet its mark keeps the state's colour rather than turning grey.
QIcon steadyIcon(const QPixmap& pixmap) {
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// Qt answers the shortcuts of a popup's entries only when the popup belongs to a menu bar; the
// status menu stands alone, so it answers its keys itself while it is open.
class StatusMenu final : public QMenu {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QKeySequence pressed(event->keyCombination());
        for (auto* action : actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty() &&
                action->shortcut() == pressed) {
                hide();
                action->trigger();
                return;
            }
        }
        QMenu::keyPressEvent(event);
    }
};

} // namespace

std::unique_ptr<QMenu> StatusMenuBuilder::menu(const StatusMenuModel& model, const Action& action) {
    auto menu = std::make_unique<StatusMenu>();
    menu->setToolTipsVisible(true);
    header(*menu, model);
    menu->addSeparator();
    for (const auto& row : model.rows) {
        if (const auto* entry = std::get_if<StatusMenuModel::Item>(&row))
            item(*menu, *entry, action);
        else
            menu->addSeparator();
    }
    return menu;
}

void StatusMenuBuilder::header(QMenu& menu, const StatusMenuModel& model) {
    auto* title = menu.addAction(image(model.mark, menu), palem::menuText(model.title));
    title->setEnabled(false);
    QFont bold = menu.font();
    bold.setBold(true);
    title->setFont(bold);
    title->setToolTip(QString::fromStdString(model.title + ", " + model.subtitle));
    // Qt's menus have no second line per entry: the detail is an entry of its own.
    auto* detail = menu.addAction(palem::menuText(model.subtitle));
    detail->setEnabled(false);
}

void StatusMenuBuilder::item(QMenu& menu, const StatusMenuModel::Item& item, const Action& action) {
    auto* entry = menu.addAction(palem::menuText(item.title));
    entry->setData(static_cast<int>(item.command));
    entry->setEnabled(item.isEnabled);
    entry->setShortcut(keyEquivalent(item.key));
    if (item.isChecked) {
        entry->setCheckable(true);
        entry->setChecked(*item.isChecked);
    }
    if (item.subtitle)
        entry->setToolTip(QString::fromStdString(*item.subtitle));
    QObject::connect(entry, &QAction::triggered, &menu, [entry, action] {
        if (action)
            action(*entry);
    });
}

QIcon StatusMenuBuilder::image(Mark mark, const QWidget& widget) {
    switch (mark) {
    case Mark::on:
        return dot(true, green().resolved(widget));
    case Mark::off:
        return dot(false, widget.palette().color(QPalette::PlaceholderText));
    case Mark::warning:
        return symbol("exclamationmark.triangle.fill", orange().resolved(widget));
    case Mark::lock:
        // A template image takes the colour of the menu's text.
        return symbol("lock.fill", widget.palette().color(QPalette::WindowText));
    }
    return {};
}

QIcon StatusMenuBuilder::symbol(const char* name, const QColor& color) {
    return steadyIcon(palem::SystemSymbol::pixmap(name, color, markSize, qApp->devicePixelRatio()));
}

QIcon StatusMenuBuilder::dot(bool filled, const QColor& color) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(markSize, markSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(0, 0, markSize, markSize).adjusted(2, 2, -2, -2);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
    } else {
        painter.setPen(QPen(color, 1.5));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(circle);
    painter.end();
    return steadyIcon(pixmap);
}

} // namespace ferrow
