#include "Views/Switcher/SwitcherItemInteraction.h"

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "Views/Switcher/SwitcherAccessibility.h"
#include "Views/Switcher/SwitcherItemMenu.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <utility>

namespace ferrow {

namespace {

// One button for the whole item, its parts folded into the label; selected while it is.
class ItemAccessible final : public QAccessibleWidget {
public:
    explicit ItemAccessible(SwitcherItemInteraction* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<SwitcherItemInteraction*>(widget())->isSelected();
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* itemAccessible(const QString&, QObject* object) {
    if (auto* item = dynamic_cast<SwitcherItemInteraction*>(object))
        return new ItemAccessible(item);
    return nullptr;
}

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(itemAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace

SwitcherItemInteraction::SwitcherItemInteraction(SwitcherViewModel& model, SwitcherItem item,
                                                 QWidget* content, QWidget* parent)
    : QWidget(parent), model_(model), item_(std::move(item)), content_(content) {
    installAccessibleFactory();
    // Moves alone select. No hover attribute: nothing of a tile shows the pointer, so entering
    // or leaving one draws nothing.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (content_) {
        content_->setParent(this);
        // The whole rectangle, padding included, is the wrapper's to hit.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        content_->move(0, 0);
        content_->show();
    }
    updateAccessibility();
}

SwitcherItemInteraction::~SwitcherItemInteraction() = default;

void SwitcherItemInteraction::setItem(SwitcherItem item) {
    if (item == item_)
        return;
    item_ = std::move(item);
    updateAccessibility();
}

bool SwitcherItemInteraction::isSelected() const {
    return model_.isSelected(item_);
}

void SwitcherItemInteraction::refresh() {
    const bool selected = isSelected();
    if (selected == wasSelected_)
        return;
    wasSelected_ = selected;
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void SwitcherItemInteraction::updateAccessibility() {
    setAccessibleName(QString::fromStdString(SwitcherAccessibility::label(item_)));
    wasSelected_ = isSelected();
}

QSize SwitcherItemInteraction::sizeHint() const {
    return content_ ? content_->sizeHint() : QWidget::sizeHint();
}

QSize SwitcherItemInteraction::minimumSizeHint() const {
    return sizeHint();
}

void SwitcherItemInteraction::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(rect());
}

void SwitcherItemInteraction::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SwitcherItemInteraction::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && std::exchange(pressed_, false)) {
        event->accept();
        // A press dragged off the item is no click.
        if (rect().contains(event->position().toPoint()))
            model_.session().choose(item_.target);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Only a move hovers, never entering: a tile scrolled under a resting pointer is entered too, and
// the keys keep the selection until the pointer really moves.
void SwitcherItemInteraction::mouseMoveEvent(QMouseEvent* event) {
    hovered(event->globalPosition());
    QWidget::mouseMoveEvent(event);
}

void SwitcherItemInteraction::hovered(QPointF globalPosition) {
    // The panel may open under a resting pointer: only a pointer that has moved takes the
    // selection from the keyboard.
    if (model_.pointerHasMoved({globalPosition.x(), globalPosition.y()}))
        model_.session().hover(item_.target);
}

void SwitcherItemInteraction::contextMenuEvent(QContextMenuEvent* event) {
    menu_ = SwitcherItemMenu::menu(model_, item_);
    if (menu_)
        menu_->popup(event->globalPos());
    event->accept();
}

} // namespace ferrow
