/*
 * Lays out the pane's three sections once, keeps pointers to the controls that change, and from
 * then on only pushes stored values into them. Data goes out through refresh(), which reads the
 * model and sets each control; user input goes back through the model's bindings, one setting at a
 * time. A change announced by the model reaches refresh() through the QueuedRefresh in Parts.
 * Showing the pane or activating its window calls the model's paneShown(). The section builders
 * must all have run before the first refresh(), since it uses the pointers they fill in.
 */
#include "Views/Settings/AppearanceSettingsView.h"

#include "Engine/Settings/AppearanceSettingsModel.h"
#include "PalemDesign/Components/PalemStatusLabel.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/AppearanceHighlightColour.h"
#include "Views/Settings/AppearanceStyleCards.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Settings/SettingsTitledRow.h"
#include "Views/Settings/TitledPicker.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;

// Inside the Previews section, between the row and its notes.
constexpr int previewsSpacing = Spacing::space4;

// The owner is the Qt parent and deletes the toggle, so callers keep a plain pointer. The name is
// read as Latin-1.
palem::PalemToggle* makeToggle(const QString& label, const char* name, QWidget& owner) {
    auto* toggle = new palem::PalemToggle(label, &owner);
    toggle->setObjectName(QString::fromLatin1(name));
    return toggle;
}

// Sets the state with signals blocked, so that showing a stored value does not look like a change
// to whoever listens to the toggle.
void setOn(palem::PalemToggle* toggle, bool on) {
    const QSignalBlocker blocker(toggle);
    toggle->setChecked(on);
}

} // namespace

// Pointers to the controls that refresh() updates. The view owns those widgets as their Qt parent,
// so nothing is deleted here. Each pointer is null until its section's builder has run.
struct AppearanceSettingsView::Parts {
    // The view and the model are captured by reference; both outlive this object, as the view owns
    // it and the model must outlive the view.
    Parts(AppearanceSettingsView& view, AppearanceSettingsModel& model)
        : queuedRefresh(view, [&view] { view.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
    }

    AppearanceStyleCards* styleCards = nullptr;
    ChoicePicker* size = nullptr;
    palem::PalemToggle* numberKeys = nullptr;
    ChoicePicker* mode = nullptr;
    palem::PalemToggle* whileChoosing = nullptr;
    palem::PalemToggle* afterSwitching = nullptr;
    ChoicePicker* colour = nullptr;
    palem::PalemStatusLabel* previewsAllowed = nullptr;
    QPushButton* allowPreviews = nullptr;
    palem::PalemSettingsNote* previewsHint = nullptr;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

// Parts is made in the initialiser list because the builders write into it. The closing refresh()
// gives the switches and the previews row their first state, and comes last because it
// dereferences pointers from all three builders.
AppearanceSettingsView::AppearanceSettingsView(AppearanceSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.appearance"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                             Spacing::space20);
    form->setSpacing(Spacing::space20);
    buildStyleSection(*form);
    buildHighlightSection(*form);
    buildPreviewsSection(*form);
    // Takes up the spare height, so the sections keep their own height and stay at the top.
    form->addStretch(1);
    refresh();
}

// Defined here, where Parts is a complete type, which the unique_ptr needs in order to delete it.
AppearanceSettingsView::~AppearanceSettingsView() = default;

void AppearanceSettingsView::buildStyleSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    QVBoxLayout* content = nullptr;
    // The call sets `content` to the section's own layout; the rows below go into that, not into
    // the form.
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("Style"), nullptr), content);
    parts.styleCards = new AppearanceStyleCards(model_.binding(&FerrowSettings::style), this);
    content->addWidget(parts.styleCards);
    parts.size = new ChoicePicker(tr("Size"), AppearanceSettingsModel::sizeChoices(),
                                  model_.binding(&FerrowSettings::size), this);
    content->addLayout(titledPicker(parts.size, "settings.appearance.size", *this));
    parts.numberKeys =
        makeToggle(tr("Number keys on windows"), "settings.appearance.numberKeys", *this);
    // Listens to clicked, not toggled: setChecked() does not emit clicked, so a refresh can never
    // write the value it shows back to the settings.
    connect(parts.numberKeys, &QAbstractButton::clicked, this,
            [this](bool on) { model_.binding(&FerrowSettings::showNumberKeys).set(on); });
    content->addWidget(parts.numberKeys);
    parts.mode = new ChoicePicker(tr("Appearance"), AppearanceSettingsModel::appearanceChoices(),
                                  model_.binding(&FerrowSettings::appearance), this);
    content->addLayout(titledPicker(parts.mode, "settings.appearance.mode", *this));
}

void AppearanceSettingsView::buildHighlightSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    QVBoxLayout* content = nullptr;
    addSettingsSection(
        form, *this, new SettingsSectionHeader(tr("Window Highlight"), nullptr), content,
        new palem::PalemSettingsNote(tr("Drawn around the real window on your desktop. "
                                        "Follows reduced motion and high contrast."),
                                     this));
    // Builds one titled switch bound to a bool field. The toggle comes in by reference so that the
    // new widget lands in Parts, where refresh() finds it. The outer captures are references to
    // locals, so this helper must not outlive the function.
    const auto switchRow = [&](palem::PalemToggle*& toggle, const QString& title,
                               const QString& caption, const char* name,
                               bool FerrowSettings::*field) {
        toggle = makeToggle(title, name, *this);
        // The row shows the title itself, so a visible label on the toggle would repeat it.
        toggle->setLabelHidden(true);
        // The field pointer is captured by value, because this handler runs long after switchRow
        // and its arguments are gone.
        connect(toggle, &QAbstractButton::clicked, this,
                [this, field](bool on) { model_.binding(field).set(on); });
        content->addWidget(new SettingsTitledRow(title, caption, toggle, this));
    };
    switchRow(parts.whileChoosing, tr("While choosing"), tr("Outlines where you are about to land"),
              "settings.appearance.highlightWhileChoosing",
              &FerrowSettings::highlightWhileChoosing);
    switchRow(parts.afterSwitching, tr("After switching"), tr("A soft glow for under a second"),
              "settings.appearance.highlightAfterSwitching",
              &FerrowSettings::highlightAfterSwitching);

    const auto& choices = AppearanceSettingsModel::colourChoices();
    parts.colour = new ChoicePicker(tr("Colour"), choices,
                                    model_.binding(&FerrowSettings::highlightColor), this);
    parts.colour->setIconSize(
        QSize(AppearanceHighlightColour::dotSize, AppearanceHighlightColour::dotSize));
    // ChoicePicker adds one entry per choice in list order, so the index of a choice is also the
    // index of its entry. Filtering or sorting in one place only would put dots beside the wrong
    // colours.
    for (std::size_t index = 0; index < choices.size(); ++index)
        parts.colour->setItemIcon(
            int(index), AppearanceHighlightColour::dot(choices[index].value, *parts.colour));
    content->addLayout(titledPicker(parts.colour, "settings.appearance.highlightColour", *this));
}

void AppearanceSettingsView::buildPreviewsSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    QVBoxLayout* content = nullptr;
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("Previews"), nullptr), content);
    content->setSpacing(previewsSpacing);
    auto* row = new QHBoxLayout;
    // The stretch of 1 gives the label the spare width and moves what follows to the trailing
    // edge. The status and the button can share that place because refreshPreviews() shows one of
    // them at a time.
    row->addWidget(new palem::PanelLabel(tr("Window previews"), font(), this), 1);
    parts.previewsAllowed =
        new palem::PalemStatusLabel(tr("Allowed"), palem::PalemStatusTone::success, {}, this);
    parts.previewsAllowed->setObjectName(QStringLiteral("settings.appearance.previewsAllowed"));
    row->addWidget(parts.previewsAllowed, 0, Qt::AlignVCenter);
    parts.allowPreviews = new QPushButton(tr("Allow\u2026"), this);
    parts.allowPreviews->setObjectName(QStringLiteral("settings.appearance.allowPreviews"));
    // Inside a dialog a push button is auto-default, and Return could then press it from another
    // control.
    parts.allowPreviews->setAutoDefault(false);
    // Only passes the request on. The row changes when a later refresh finds that previews are
    // allowed.
    connect(parts.allowPreviews, &QPushButton::clicked, this, [this] { model_.allowPreviews(); });
    row->addWidget(parts.allowPreviews, 0, Qt::AlignVCenter);
    content->addLayout(row);
    content->addWidget(new palem::PalemSettingsNote(
        tr("Uses Screen Recording. Nothing is recorded or saved. List and Icons work without it."),
        this));
    parts.previewsHint = new palem::PalemSettingsNote(
        tr("If Ferrow is not in the list in the desktop\u2019s privacy settings, add it there."),
        this);
    parts.previewsHint->setObjectName(QStringLiteral("settings.appearance.previewsHint"));
    content->addWidget(parts.previewsHint);
}

// The window is known only once the pane is shown, and may differ at a later show if the pane has
// been moved to another one, so the filter is moved along here. If the old window is already
// destroyed, the QPointer reads null and there is nothing to remove.
void AppearanceSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window() != watchedWindow_.data()) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    model_.paneShown();
}

// Coming back to the window (after editing the settings elsewhere, say) refreshes as a show does.
bool AppearanceSettingsView::eventFilter(QObject* watched, QEvent* event) {
    // A hidden pane skips the reread, as its next show does it anyway. The event is only observed:
    // the base class result is returned, so the window still handles its activation.
    if (watched == watchedWindow_.data() && event->type() == QEvent::WindowActivate && isVisible())
        model_.paneShown();
    return QWidget::eventFilter(watched, event);
}

// Can run at any time after construction and any number of times. The cards and pickers read the
// model through their own bindings and return early when nothing changed; the switches are set
// from the one settings value read here.
void AppearanceSettingsView::refresh() {
    auto& parts = *parts_;
    const auto settings = model_.settings();
    parts.styleCards->refresh();
    parts.size->refresh();
    setOn(parts.numberKeys, settings.showNumberKeys);
    parts.mode->refresh();
    setOn(parts.whileChoosing, settings.highlightWhileChoosing);
    setOn(parts.afterSwitching, settings.highlightAfterSwitching);
    parts.colour->refresh();
    refreshPreviews();
}

// The status label is shown exactly when the button and its hint are hidden, so all three must
// follow the same flag.
void AppearanceSettingsView::refreshPreviews() {
    auto& parts = *parts_;
    const bool allowed = model_.previewsAllowed();
    parts.previewsAllowed->setVisible(allowed);
    parts.allowPreviews->setVisible(!allowed);
    parts.previewsHint->setVisible(!allowed);
}

} // namespace ferrow
