/*
 * Shows an app icon above its name, with a number and a mark in the top corners. The tile paints
 * the background and the name, the icon is a child widget, and the number and mark are painted
 * through a BadgeLayer so that they lie over it. Metrics, selection and number are copies of the
 * model's answers: refresh() compares them and repaints on a difference, and setItem() calls it
 * once the new item is in place.
 */
#include "Views/Switcher/IconTile.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Switcher/DarkBadge.h"
#include "Views/Switcher/SelectionBackground.h"
#include "Views/Switcher/TileText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ferrow {

namespace {

constexpr double topPadding = 8;
constexpr double bottomPadding = 6;
constexpr double sidePadding = 4;
constexpr double spacing = 5;
constexpr double reasonSize = 10;

const QFont& nameFont() {
    static const QFont font = systemFont(11);
    return font;
}

double nameHeight() {
    return std::ceil(QFontMetricsF(nameFont()).height());
}

} // namespace

IconTile::IconTile(SwitcherViewModel& model, SwitcherItem item, QWidget* parent)
    : QWidget(parent), model_(model), item_(std::move(item)), metrics_(model.metrics()) {
    setAttribute(Qt::WA_TranslucentBackground);
    selected_ = model_.isSelected(item_);
    number_ = model_.number(item_);
    placeIcon();
    badges_ = new BadgeLayer(*this, [this](QPainter& painter) { paintBadges(painter); });
}

QSize IconTile::sizeFor(const SwitcherMetrics& metrics) {
    // For an icon of 64 the fixed parts add 8 + 5 + 6, which makes 83 plus the height of the name.
    const double height = topPadding + metrics.iconSize + spacing + nameHeight() + bottomPadding;
    return {static_cast<int>(std::ceil(metrics.iconTileWidth)),
            static_cast<int>(std::ceil(height))};
}

QSize IconTile::sizeHint() const {
    return sizeFor(metrics_);
}

void IconTile::setItem(SwitcherItem item) {
    if (item == item_)
        return;
    item_ = std::move(item);
    icon_->setApp(item_.app);
    // Selection and number belong to the item, so both are asked again for the new one. The
    // update() after it is still needed: a changed name or reason alone leaves refresh() with no
    // difference to find.
    refresh();
    update();
}

void IconTile::refresh() {
    bool changed = false;
    if (const SwitcherMetrics& metrics = model_.metrics(); metrics != metrics_) {
        metrics_ = metrics;
        placeIcon();
        changed = true;
    }
    if (const bool selected = model_.isSelected(item_); selected != selected_) {
        selected_ = selected;
        changed = true;
    }
    if (const auto number = model_.number(item_); number != number_) {
        number_ = number;
        changed = true;
    }
    if (changed)
        update();
}

void IconTile::placeIcon() {
    const int side = static_cast<int>(std::ceil(metrics_.iconSize));
    // An icon of another size is replaced, not resized. Clearing the pointer makes the next block
    // build the new one.
    if (icon_ && icon_->width() != side) {
        delete icon_;
        icon_ = nullptr;
    }
    if (!icon_) {
        icon_ = new AppIconView(item_.app, metrics_.iconSize, this);
        // Qt keeps a child added to an already visible parent hidden until it is shown.
        icon_->show();
    }
    // The fixed size comes first because the centring below reads width().
    setFixedSize(sizeHint());
    icon_->move((width() - side) / 2, static_cast<int>(topPadding));
    updateGeometry();
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SelectionBackground::iconTile(selected_).paint(painter, QRectF(rect()), *this);

    const double nameTop = topPadding + metrics_.iconSize + spacing;
    const QRectF nameRect(sidePadding, nameTop, width() - 2 * sidePadding, nameHeight());
    painter.setFont(nameFont());
    painter.setPen(palem::Color::text().resolved(*this));
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     palem::elidedLine(item_.app.name, nameFont(), nameRect.width()));
}

void IconTile::paintBadges(QPainter& painter) const {
    if (number_) {
        const DarkBadge badge{std::to_string(*number_), std::nullopt, QFont::DemiBold};
        badge.paint(painter, QPointF(6, 4));
    }
    if (item_.reason)
        palem::SystemSymbol::draw(painter,
                                  QRectF(width() - 8 - reasonSize, 6, reasonSize, reasonSize),
                                  "sparkles", palem::FerrowColor::accent().resolved(*this));
}

} // namespace ferrow
