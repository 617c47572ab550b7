#pragma once

#include "Models/SwitcherLayout.h"
#include "Models/SwitcherMetrics.h"

#include <QWidget>

#include <optional>

namespace ferrow {

class AppIconView;
class BadgeLayer;
class SwitcherViewModel;

// An icons-style tile: the app's icon and name, with its number and a reason mark. The selected
// item's title is shown under the tiles, not here.
class IconTile final : public QWidget {
public:
    IconTile(SwitcherViewModel& model, SwitcherItem item, QWidget* parent = nullptr);

    const SwitcherItem& item() const { return item_; }
    void setItem(SwitcherItem item);
    // Reads the model again: metrics, selection and number.
    void refresh();

    bool isSelected() const { return selected_; }
    std::optional<int> number() const { return number_; }

    static QSize sizeFor(const SwitcherMetrics& metrics);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeIcon();
    void paintBadges(QPainter& painter) const;

    SwitcherViewModel& model_;
    SwitcherItem item_;
    SwitcherMetrics metrics_;
    bool selected_ = false;
    std::optional<int> number_;
    AppIconView* icon_ = nullptr;
    BadgeLayer* badges_ = nullptr;
};

} // namespace ferrow
