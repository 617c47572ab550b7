/*
 * Lays out one app's row and keeps its status and switch in step with the model. The constructor
 * makes every widget, visible or not, and fixes which of the switch and "Not available" is shown.
 * After that, apply brings in newer rows and refreshStatus picks the status text and the button's
 * visibility. Clicks leave through the two callbacks; the row itself stores nothing in the
 * settings.
 */
#include "Views/Settings/TabsAppRowView.h"

#include "PalemDesign/Components/PalemStatusLabel.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/MenuText.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "Views/Settings/SettingsTitledRow.h"
#include "Views/Shared/AppIconView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace ferrow {

namespace {

using palem::Spacing;

// Between the row's parts, off the spacing scale.
constexpr int rowSpacing = 10;
constexpr double iconSize = 20;

// With bundle ID "abc" and part "status" this gives "settings.tabs.app.abc.status", so names stay
// apart between rows as long as the bundle IDs differ.
QString identifier(const TabsAppRow& row, const char* part) {
    return QStringLiteral("settings.tabs.app.") + QString::fromStdString(row.app.bundleID) +
           QLatin1Char('.') + QLatin1String(part);
}

} // namespace

TabsAppRowView::TabsAppRowView(const TabsAppRow& row, Actions actions, QWidget* parent)
    : QWidget(parent), row_(row) {
    const auto name = QString::fromStdString(row.app.name);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(rowSpacing);
    icon_ = new AppIconView(row.app, iconSize, this);
    line->addWidget(icon_, 0, Qt::AlignVCenter);
    name_ = new palem::PanelLabel(name, font(), this);
    // The name has the only stretch, so it takes the spare width and pushes the rest to the
    // trailing edge.
    line->addWidget(name_, 1, Qt::AlignVCenter);
    line->addSpacing(SettingsTitledRow::minimumGap);

    unavailable_ = new palem::PanelLabel(tr("Not available"), palem::Font::caption(), this);
    unavailable_->setObjectName(identifier(row, "unavailable"));
    unavailable_->setColor(&palem::Color::textSubdued());
    line->addWidget(unavailable_, 0, Qt::AlignVCenter);

    auto* status = new QHBoxLayout;
    status->setSpacing(Spacing::space8);
    status_ = new palem::PalemStatusLabel({}, palem::PalemStatusTone::success, {}, this);
    status_->setObjectName(identifier(row, "status"));
    status->addWidget(status_, 0, Qt::AlignVCenter);
    openSettings_ = new QPushButton(tr("Open Settings"), this);
    openSettings_->setObjectName(identifier(row, "openSettings"));
    // In a dialog, an auto-default button could be pressed by Return from another field.
    openSettings_->setAutoDefault(false);
    openSettings_->setFont(palem::Font::caption());
    // Both callbacks must be set: calling an empty std::function throws.
    connect(openSettings_, &QPushButton::clicked, this,
            [open = std::move(actions.openSettings)] { open(); });
    status->addWidget(openSettings_, 0, Qt::AlignVCenter);
    line->addLayout(status);

    // An '&' in the name is text, not a mnemonic: Alt+letter must not flip the switch.
    const QString switchName = tr("Tabs of %1").arg(palem::oneLine(name));
    toggle_ = new palem::PalemToggle(palem::menuText(switchName), this);
    toggle_->setAccessibleName(switchName);
    toggle_->setObjectName(identifier(row, "enabled"));
    toggle_->setLabelHidden(true);
    // clicked comes from the user's action and not from setChecked, so setting the switch from the
    // model does not call setOn.
    connect(toggle_, &QAbstractButton::clicked, this,
            [setOn = std::move(actions.setOn)](bool on) { setOn(on); });
    line->addWidget(toggle_, 0, Qt::AlignVCenter);

    // Rows without a switch stand as tall as those with one.
    setMinimumHeight(toggle_->sizeHint().height());
    const bool available = row.availability == TabAvailability::available;
    unavailable_->setVisible(!available);
    toggle_->setVisible(available);
    refreshStatus(row.status);
    const QSignalBlocker blocker(toggle_);
    toggle_->setChecked(row.isOn);
}

// The app and its availability come from the catalogue and never change under a row. The switch
// is compared with the row on its own: a click flips it before anything is stored.
void TabsAppRowView::apply(const TabsAppRow& row) {
    if (row != row_) {
        row_ = row;
        refreshStatus(row.status);
    }
    // Say the row is off, a click turns the switch on and the change is not stored: the next row
    // equals row_, yet the switch differs and is set back to off.
    if (toggle_->isChecked() == row.isOn)
        return;
    const QSignalBlocker blocker(toggle_);
    toggle_->setChecked(row.isOn);
}

void TabsAppRowView::refreshStatus(const std::optional<TabsAppRow::Status>& status) {
    status_->setVisible(status.has_value());
    // An empty optional equals no status, so without one the button is hidden too and the label
    // keeps its old text unseen.
    openSettings_->setVisible(status == TabsAppRow::Status::notAllowed);
    if (status == TabsAppRow::Status::allowed)
        status_->setContent(tr("Allowed"), palem::PalemStatusTone::success);
    else if (status == TabsAppRow::Status::notAllowed)
        status_->setContent(tr("Not allowed"), palem::PalemStatusTone::warning);
}

} // namespace ferrow
