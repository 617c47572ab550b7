/*
 * Lays out an icon, a name and a remove mark in one row on a rounded fill. The mark's click and
 * the context menu's action both end in the removeRequested signal; the chip never removes itself.
 * The pointer entering or leaving the chip, not just the mark, sets the mark's emphasis, and only
 * in the mode that has a menu. Whatever shows the app's name is set in refreshName(), which runs
 * at construction and after each change of app.
 */
#include "Views/Settings/AppChip.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/MenuText.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/PlainToolTip.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Shared/AppIconView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace ferrow {

namespace {

using palem::Color;
using palem::Spacing;

// The chip's own measures, off the spacing scale.
constexpr int iconSize = 18;
constexpr int itemSpacing = 6;
constexpr int trailingPadding = 5;
constexpr int markWidth = 14;
constexpr int markHeight = 18;
constexpr int markSymbolSize = 8;
constexpr double restingMarkOpacity = 0.7;
// A name from a desktop file can be of any length; past this the chip elides it rather than
// run out of its pane.
constexpr int longestName = 240;

} // namespace

// The remove mark: an "xmark" whose whole 14 by 18 frame takes clicks.
class RemoveMark final : public QAbstractButton {
public:
    RemoveMark(AppChip::Interaction interaction, QWidget* parent)
        : QAbstractButton(parent), interaction_(interaction) {
        setFixedSize(markWidth, markHeight);
        // A widget without a cursor of its own shows its parent's, so the arrow is set explicitly.
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    // Repaints only on a real change, so callers may repeat a state freely.
    void setEmphasised(bool emphasised) {
        if (emphasised == emphasised_)
            return;
        emphasised_ = emphasised;
        update();
    }
    bool isEmphasised() const { return emphasised_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Only a hovering chip's mark is dimmed at rest. In the other mode emphasis never comes,
        // so the mark stays subdued in colour but fully opaque.
        const bool resting = interaction_ == AppChip::Interaction::hoverAndMenu && !emphasised_;
        painter.setOpacity(resting ? restingMarkOpacity : 1);
        const auto& color = emphasised_ ? Color::text() : Color::textSubdued();
        // Centres the 8 by 8 symbol in the 14 by 18 frame: the centre (7, 9) less (4, 4) puts its
        // corner at (3, 5). The rectangle is converted to QRectF first because QRect's own centre
        // is rounded to whole pixels, here (6, 8).
        palem::SystemSymbol::draw(
            painter,
            QRectF(QPointF(), QSizeF(markSymbolSize, markSymbolSize))
                .translated(QRectF(rect()).center() - QPointF(markSymbolSize, markSymbolSize) / 2),
            "xmark", color.resolved(*this));
    }

private:
    AppChip::Interaction interaction_;
    bool emphasised_ = false;
};

// The icon is made from `app_`, as `app` has been moved from by then. This relies on `app_` being
// declared before `icon_`, since members are initialised in the order of their declaration.
AppChip::AppChip(AppRef app, Interaction interaction, QWidget* parent)
    : QWidget(parent), app_(std::move(app)), interaction_(interaction),
      icon_(new AppIconView(app_, iconSize, this)), remove_(new RemoveMark(interaction, this)),
      name_(new palem::PanelLabel(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(chipHeight);
    setAttribute(Qt::WA_Hover, interaction_ == Interaction::hoverAndMenu);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::space4, 0, trailingPadding, 0);
    row->setSpacing(itemSpacing);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    name_->setFont(palem::Font::calloutRegular());
    name_->setColor(&Color::text());
    name_->setMaximumWidth(longestName);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    row->addWidget(remove_, 0, Qt::AlignVCenter);
    connect(remove_, &QAbstractButton::clicked, this, &AppChip::removeRequested);
    refreshName();
}

void AppChip::setApp(AppRef app) {
    if (app == app_)
        return;
    // Stored first, because the icon and refreshName() below both read `app_`.
    app_ = std::move(app);
    icon_->setApp(app_);
    refreshName();
}

// Brings the label, the accessible names and the tooltip in line with `app_`. The width follows
// the name, so the enclosing layout is told to ask for the size hint again.
void AppChip::refreshName() {
    name_->setLine(app_.name);
    const QString line = palem::oneLine(app_.name);
    setAccessibleName(line);
    remove_->setAccessibleName(removeTitle());
    remove_->setToolTip(palem::plainToolTip(removeTitle()));
    updateGeometry();
}

// Defined here because the conversion to QWidget needs the full RemoveMark type, which the header
// only declares.
QWidget* AppChip::removeButton() const {
    return remove_;
}

QString AppChip::removeTitle() const {
    return QStringLiteral("Remove ") + palem::oneLine(app_.name);
}

// The width is the row's, with the name counted at no more than 240; after the name come 6 + 14 +
// 5 = 25 for the gap, the mark and the padding.
QSize AppChip::sizeHint() const {
    return {layout()->sizeHint().width(), chipHeight};
}

void AppChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, Color::surfaceTertiary().resolved(*this));
}

void AppChip::contextMenuEvent(QContextMenuEvent* event) {
    if (interaction_ != Interaction::hoverAndMenu) {
        // An ignored event goes on to the parent widget, which may offer a menu of its own.
        event->ignore();
        return;
    }
    // Not exec(): the chip may be removed while its menu is open.
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; as a child of the chip
    // it also goes if the chip is deleted first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(objectName() + QStringLiteral(".menu"));
    menu->addAction(palem::menuText(removeTitle()), this, &AppChip::removeRequested);
    menu->popup(event->globalPos());
}

// Moving on from the chip to its mark sends the chip no leave event, so the mark stays emphasised
// while it is being pointed at.
void AppChip::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (interaction_ == Interaction::hoverAndMenu)
        remove_->setEmphasised(true);
}

void AppChip::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Needs no check of the mode: where emphasis is never set, this changes nothing.
    remove_->setEmphasised(false);
}

} // namespace ferrow
