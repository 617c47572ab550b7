/*
 * Builds the Windows pane in three sections and brings it up to date from the model. toggle and
 * explained make the repeated rows and connect them to a settings field; Parts keeps what refresh
 * has to reach later. The controls write through the model's bindings, its objectWillChange leads
 * back to refresh by way of QueuedRefresh, and refresh sets switches, pickers and notes again. The
 * never-show chips stand outside this and work on the model's list directly. All sections must be
 * built before refresh runs.
 */
#include "Views/Settings/WindowsSettingsView.h"

#include "Engine/Settings/WindowsSettingsModel.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/AppChipsView.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Settings/SettingsTitledRow.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QVBoxLayout>

#include <string>
#include <vector>

namespace ferrow {

namespace {

using palem::Spacing;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A switch that writes its field on the user's click only, its label hidden and kept as its
// accessible name.
struct ToggleRow {
    SettingsTitledRow* row = nullptr;
    palem::PalemToggle* toggle = nullptr;
    // Names the setting behind the switch, so refresh can read it without knowing which one it is.
    bool FerrowSettings::*field = nullptr;
};

// A picker beside its title, over the note that explains the stored value.
struct ExplainedPicker {
    ChoicePicker* picker = nullptr;
    // Empty until refresh, which sets it from the model's note for the current value.
    palem::PalemSettingsNote* note = nullptr;
};

// The caller adds made.row to a layout; the row owns the switch. The title serves twice, as the
// visible text of the row and as the switch's own label, which is hidden.
ToggleRow toggle(QWidget& owner, WindowsSettingsModel& model,
                 const WindowsSettingsModel::Toggle& shown) {
    ToggleRow made;
    made.field = shown.field;
    made.toggle = new palem::PalemToggle(text(shown.title), &owner);
    made.toggle->setObjectName(text(shown.id));
    made.toggle->setLabelHidden(true);
    // The model is captured by reference and must outlive owner, the connection's context. The
    // field is copied, because shown may be gone when the click comes.
    QObject::connect(made.toggle, &QAbstractButton::clicked, &owner,
                     [&model, field = shown.field](bool on) { model.binding(field).set(on); });
    made.row = new SettingsTitledRow(text(shown.title), text(shown.caption), made.toggle, &owner);
    return made;
}

// Value is deduced from both the choices and the field, so a list of choices for another type does
// not compile. The layout goes into content here, so the order of calls is the order on screen.
template <typename Value>
ExplainedPicker explained(QWidget& owner, WindowsSettingsModel& model, QVBoxLayout& content,
                          const QString& title, const std::vector<SettingsChoice<Value>>& choices,
                          Value FerrowSettings::*field, const char* name) {
    ExplainedPicker made;
    made.picker = new ChoicePicker(title, choices, model.binding(field), &owner);
    made.note = new palem::PalemSettingsNote(QString(), &owner);
    content.addLayout(titledChoicePicker(made.picker, name, made.note, owner));
    return made;
}

} // namespace

// Points at widgets that the view owns as their Qt parent; the pointers are null and the vector
// empty until the build methods run.
struct WindowsSettingsView::Parts {
    Parts(WindowsSettingsView& view, WindowsSettingsModel& model)
        : queuedRefresh(view, [&view] { view.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
    }

    ExplainedPicker spaces;
    ExplainedPicker displays;
    std::vector<ToggleRow> showToggles;
    ToggleRow focusOnlyChosen;
    ExplainedPicker panelDisplay;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

WindowsSettingsView::WindowsSettingsView(WindowsSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.windows"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                             Spacing::space20);
    form->setSpacing(Spacing::space20);
    buildShowSection(*form);
    buildSwitchingSection(*form);
    buildNeverShowSection(*form);
    form->addStretch(1);
    // Last, since the switches have no stored value and the notes no text before this.
    refresh();
}

WindowsSettingsView::~WindowsSettingsView() = default;

void WindowsSettingsView::buildShowSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    QVBoxLayout* content = nullptr;
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("Show"), nullptr), content);
    parts.spaces = explained(*this, model_, *content, tr("Windows from"),
                             WindowsSettingsModel::spacesChoices(), &FerrowSettings::spaces,
                             "settings.windows.spaces");
    parts.displays =
        explained(*this, model_, *content, tr("Displays"), WindowsSettingsModel::displaysChoices(),
                  &FerrowSettings::displays, "settings.windows.displays");
    for (const auto& shown : WindowsSettingsModel::showToggles()) {
        // ToggleRow holds just pointers, so the vector can grow without moving a widget.
        parts.showToggles.push_back(toggle(*this, model_, shown));
        content->addWidget(parts.showToggles.back().row);
    }
}

void WindowsSettingsView::buildSwitchingSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    QVBoxLayout* content = nullptr;
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("When Switching"), nullptr),
                       content);
    parts.focusOnlyChosen = toggle(*this, model_, model_.focusOnlyChosenToggle());
    content->addWidget(parts.focusOnlyChosen.row);
    parts.panelDisplay = explained(*this, model_, *content, tr("Show the switcher on"),
                                   WindowsSettingsModel::panelDisplayChoices(),
                                   &FerrowSettings::panelDisplay, "settings.windows.panelDisplay");
}

// The chips follow the list themselves; adding and removing write `neverShow` through it.
void WindowsSettingsView::buildNeverShowSection(QVBoxLayout& form) {
    QVBoxLayout* content = nullptr;
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("Never Show"), nullptr), content,
                       new palem::PalemSettingsNote(text(WindowsSettingsModel::neverShowFooter())));
    content->addWidget(
        new AppChipsView(model_.neverShow(), QStringLiteral("settings.windows.neverShow"), this));
}

void WindowsSettingsView::refresh() {
    auto& parts = *parts_;
    // One copy of the settings serves all the switches, so they show the same state.
    const auto settings = model_.settings();
    // No blocker: the switches write on clicked only, and a blocked toggled would leave the
    // thumb where it was.
    const auto setOn = [&settings](const ToggleRow& shown) {
        // Member access binds before .*, so this reads settings.*(shown.field), the field the row
        // was made for.
        shown.toggle->setChecked(settings.*shown.field);
    };
    parts.spaces.picker->refresh();
    parts.spaces.note->setText(text(model_.spacesNote()));
    parts.displays.picker->refresh();
    parts.displays.note->setText(text(model_.displaysNote()));
    for (const auto& shown : parts.showToggles)
        setOn(shown);
    setOn(parts.focusOnlyChosen);
    // This row's caption is asked for again on each refresh; the other switches keep the one they
    // were made with.
    parts.focusOnlyChosen.row->setCaption(text(model_.focusOnlyChosenToggle().caption));
    parts.panelDisplay.picker->refresh();
    parts.panelDisplay.note->setText(text(model_.panelDisplayNote()));
}

} // namespace ferrow
