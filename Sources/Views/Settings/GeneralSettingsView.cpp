/*
 * Builds a form of four sections once, in the constructor, and from then on copies the model's
 * state into it with refresh. Clicks go the other way: a handler writes to the model or to one of
 * its bindings, and the model's objectWillChange leads back to refresh through the QueuedRefresh
 * in Parts. The reset button opens a sheet whose two callbacks return to this view, so one pointer
 * to the open sheet governs opening, closing and destruction.
 */
#include "Views/Settings/GeneralSettingsView.h"

#include "Engine/Settings/GeneralSettingsModel.h"
#include "PalemDesign/Components/PalemDestructiveButton.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/GeneralResetConfirmation.h"
#include "Views/Settings/GeneralSwitcherRow.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Shared/KeyedRows.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace ferrow {

namespace {

using palem::Spacing;

// Between the controls of one section.
constexpr int stackSpacing = Spacing::space4;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

struct GeneralSettingsView::Parts {
    // The lambda holds the view by reference, which is sound because the view owns Parts. refresh
    // dereferences the control pointers below, and they stay null until the view's constructor has
    // filled them, so it must not run before then.
    Parts(GeneralSettingsView& view, GeneralSettingsModel& model)
        : queuedRefresh(view, [&view] { view.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
    }

    palem::PalemToggle* launchAtLogin = nullptr;
    palem::PanelLabel* loginError = nullptr;
    palem::PalemToggle* showMenuBarIcon = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    std::vector<GeneralSwitcherRow*> rows;
    ChoicePicker* showDelay = nullptr;
    palem::PalemSettingsNote* showDelayNote = nullptr;
    // Becomes null by itself when the sheet is destroyed by any route, so confirmsReset cannot
    // report a sheet that no longer exists.
    QPointer<GeneralResetConfirmation> sheet;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

GeneralSettingsView::GeneralSettingsView(GeneralSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.general"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                             Spacing::space20);
    form->setSpacing(Spacing::space20);
    auto& parts = *parts_;
    // Each addSettingsSection call points this at the new section's layout, so controls must be
    // added before the next call moves it on.
    QVBoxLayout* content = nullptr;

    addSettingsSection(*form, *this, new SettingsSectionHeader(tr("Startup"), nullptr), content);
    auto* login = new QVBoxLayout;
    login->setSpacing(stackSpacing);
    parts.launchAtLogin = new palem::PalemToggle(tr("Launch at Login"), this);
    parts.launchAtLogin->setObjectName(QStringLiteral("settings.general.launchAtLogin"));
    connect(parts.launchAtLogin, &QAbstractButton::clicked, this,
            [this](bool on) { model_.setLaunchAtLogin(on); });
    login->addWidget(parts.launchAtLogin);
    parts.loginError = new palem::PanelLabel(QString(), palem::Font::caption(), this);
    parts.loginError->setObjectName(QStringLiteral("settings.general.launchAtLoginError"));
    parts.loginError->setColor(&palem::Color::dangerText());
    // An error message is shown character for character; anything in it that looks like markup is
    // not interpreted.
    parts.loginError->setTextFormat(Qt::PlainText);
    parts.loginError->setWordWrap(true);
    parts.loginError->hide();
    login->addWidget(parts.loginError);
    content->addLayout(login);
    parts.showMenuBarIcon = new palem::PalemToggle(tr("Show icon in system tray"), this);
    parts.showMenuBarIcon->setObjectName(QStringLiteral("settings.general.showMenuBarIcon"));
    connect(parts.showMenuBarIcon, &QAbstractButton::clicked, this,
            [this](bool on) { model_.binding(&FerrowSettings::showMenuBarIcon).set(on); });
    content->addWidget(parts.showMenuBarIcon);

    addSettingsSection(*form, *this, new SettingsSectionHeader(tr("Switchers"), nullptr), content,
                       new palem::PalemSettingsNote(text(GeneralSettingsModel::takeoverNote())));
    parts.rowsLayout = new QVBoxLayout;
    parts.rowsLayout->setSpacing(Spacing::space12);
    content->addLayout(parts.rowsLayout);
    auto* add = new QPushButton(tr("Add Switcher\u2026"), this);
    add->setObjectName(QStringLiteral("settings.general.addSwitcher"));
    // Inside a dialog a QPushButton is an auto-default button unless told otherwise, and Return
    // could then add a switcher.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { model_.addSwitcher(); });
    content->addWidget(add, 0, Qt::AlignLeading);

    addSettingsSection(*form, *this, new SettingsSectionHeader(tr("Quick Switch"), nullptr),
                       content);
    // Affects the Quick Switch section alone, since content has already moved on from the earlier
    // ones.
    content->setSpacing(stackSpacing);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(new palem::PanelLabel(tr("Show the switcher"), font(), this), 1);
    parts.showDelay =
        new ChoicePicker(tr("Show the switcher"), GeneralSettingsModel::showDelayChoices(),
                         model_.binding(&FerrowSettings::showDelay), this);
    parts.showDelay->setObjectName(QStringLiteral("settings.general.showDelay"));
    delayRow->addWidget(parts.showDelay);
    content->addLayout(delayRow);
    parts.showDelayNote = new palem::PalemSettingsNote(text(model_.showDelayNote()), this);
    parts.showDelayNote->setObjectName(QStringLiteral("settings.general.showDelayNote"));
    content->addWidget(parts.showDelayNote);

    addSettingsSection(*form, *this, new SettingsSectionHeader(tr("Data"), nullptr), content);
    auto* reset = new palem::PalemDestructiveButton(tr("Reset to Defaults\u2026"), this);
    reset->setObjectName(QStringLiteral("settings.general.reset"));
    connect(reset, &QPushButton::clicked, this, [this] { openResetSheet(); });
    content->addWidget(reset, 0, Qt::AlignLeading);
    // The stretch takes the spare height, so the sections stay together at the top of a tall pane.
    form->addStretch(1);

    // Gives the controls their first values; until here the toggles are unset and there are no
    // switcher rows.
    refresh();
}

// The sheet goes first: its callbacks reach this view.
GeneralSettingsView::~GeneralSettingsView() {
    // Left to QWidget, this child would be deleted only after parts_ and the rest of the view were
    // gone. With no sheet open the pointer is null and delete does nothing.
    delete parts_->sheet.data();
}

bool GeneralSettingsView::confirmsReset() const {
    return !parts_->sheet.isNull();
}

GeneralResetConfirmation* GeneralSettingsView::resetSheet() const {
    return parts_->sheet.data();
}

void GeneralSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A change the model announces from this call reaches the toggle and the error label through
    // the subscription in Parts, not from here.
    model_.refreshLaunchAtLogin();
}

// Reads everything again whatever changed, so it can be called at any time once the constructor
// has made the controls.
void GeneralSettingsView::refresh() {
    auto& parts = *parts_;
    // No blocker: the switches write on clicked only, and a blocked toggled would leave the
    // thumb where it was.
    parts.launchAtLogin->setChecked(model_.launchAtLogin());
    const auto& error = model_.loginError();
    // Without an error the label is emptied as well as hidden, so no old message is left in it.
    parts.loginError->setText(error ? text(*error) : QString());
    parts.loginError->setVisible(error.has_value());
    parts.showMenuBarIcon->setChecked(model_.settings().showMenuBarIcon);
    refreshRows();
    parts.showDelay->refresh();
    parts.showDelayNote->setText(text(model_.showDelayNote()));
}

// A row whose switcher is gone ends any recording of its field as it goes.
void GeneralSettingsView::refreshRows() {
    auto& parts = *parts_;
    // Rows are matched by switcher id. If A and B are shown and the model now lists B and C, the
    // widget for B is updated in place, a new one is made for C, and the one for A goes.
    reconcileRows(
        *parts.rowsLayout, parts.rows, model_.switcherRows(),
        [](const GeneralSwitcherRow& shown, const auto& row) { return shown.id() == row.id; },
        [this](const auto& row, std::size_t) { return new GeneralSwitcherRow(model_, row, this); },
        [](GeneralSwitcherRow& shown, const auto& row, std::size_t) { shown.update(row); });
}

void GeneralSettingsView::openResetSheet() {
    // One sheet at a time: a second request while one is open leaves the first as it is.
    if (parts_->sheet)
        return;
    parts_->sheet = new GeneralResetConfirmation([this] { closeResetSheet(); },
                                                 [this] {
                                                     // Closing comes first, so confirmsReset is already
                                                     // false when the reset changes the model. This
                                                     // lambda is stored in the sheet itself, and it can
                                                     // go on to the next line because dismiss puts off
                                                     // the deletion until the event loop runs again.
                                                     closeResetSheet();
                                                     model_.resetToDefaults();
                                                 },
                                                 this);
    parts_->sheet->present();
}

void GeneralSettingsView::closeResetSheet() {
    // The pointer is cleared before dismiss is called, so a second close, even one made from
    // within dismiss, finds null and does nothing.
    if (auto* sheet = std::exchange(parts_->sheet, nullptr).data())
        sheet->dismiss();
}

} // namespace ferrow
