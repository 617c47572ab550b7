#pragma once

#include "Models/SwitcherLayout.h"

#include <QPointF>
#include <QWidget>

#include <memory>

class QMenu;

namespace ferrow {

class SwitcherViewModel;

// Wraps a tile or a list row: the whole rectangle takes the pointer. A click chooses the item,
// hovering selects it once the pointer has left the spot where the panel appeared, and a
// secondary click opens the item menu. It is one accessible button named by the item's label,
// marked selected while the item is.
//
// The content becomes a child filling the wrapper and receives no mouse events itself.
class SwitcherItemInteraction final : public QWidget {
public:
    SwitcherItemInteraction(SwitcherViewModel& model, SwitcherItem item, QWidget* content,
                            QWidget* parent = nullptr);
    ~SwitcherItemInteraction() override;

    const SwitcherItem& item() const { return item_; }
    QWidget* content() const { return content_; }
    // Updated in place: the accessible label and the selected state follow.
    void setItem(SwitcherItem item);
    // Reads the selection again (accessibility state only; the content paints its own).
    void refresh();
    bool isSelected() const;

    // The menu of the last secondary click; kept until the next one or the wrapper goes.
    QMenu* openMenu() const { return menu_.get(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hovered(QPointF globalPosition);
    void updateAccessibility();

    SwitcherViewModel& model_;
    SwitcherItem item_;
    QWidget* content_;
    std::unique_ptr<QMenu> menu_;
    bool pressed_ = false;
    bool wasSelected_ = false;
};

} // namespace ferrow
