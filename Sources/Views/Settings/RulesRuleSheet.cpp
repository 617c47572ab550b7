/*
 * Edits the model's draft of one rule in a window-modal dialog. Each control writes its change
 * into the draft through editDraft and leaves the other widgets alone; refresh(), subscribed to
 * the model's objectWillChange, copies the draft back into the controls, the preview and the
 * buttons. The draft also decides the sheet's life: Cancel clears it, Save and Delete hand over to
 * the model, and none of them closes the dialog directly. The sheet serves only the draft whose id
 * it took when it was built.
 */
#include "Views/Settings/RulesRuleSheet.h"

#include "Engine/Settings/RulesSettingsModel.h"
#include "PalemDesign/Components/PalemDestructiveButton.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/RulesAppChips.h"
#include "Views/Settings/RulesAppChooser.h"
#include "Views/Settings/RulesPreviewBox.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Font;
using palem::Spacing;

// The sheet's own measures, off the scale.
constexpr int rowSpacing = 10;
constexpr int paddingTop = 18;
constexpr int lineMinimumHeight = 26;
constexpr int listSpacing = 6;

// A title at the leading edge, the control at the trailing one, at least 8 px apart.
QHBoxLayout* line(const QString& title, QWidget* control, QWidget& owner) {
    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::space12);
    auto* label = new palem::PanelLabel(title, owner.font(), &owner);
    // Keeps lines at 26 px or more, even where the control beside the title is lower.
    label->setMinimumHeight(lineMinimumHeight);
    // The title takes the spare width, which pushes the control to the trailing edge.
    row->addWidget(label, 1);
    row->addSpacing(Spacing::space8);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// A title over a list of app chips.
QVBoxLayout* apps(const QString& title, RulesAppChips* chips, QWidget& owner) {
    auto* column = new QVBoxLayout;
    column->setSpacing(listSpacing);
    column->addWidget(new palem::PanelLabel(title, owner.font(), &owner));
    column->addWidget(chips);
    return column;
}

} // namespace

struct RulesRuleSheet::Parts {
    Parts(RulesRuleSheet& sheet, RulesSettingsModel& model)
        : queuedRefresh(sheet, [&sheet] { sheet.refresh(); }) {
        // This runs while the sheet's members are still being initialised: parts_ is not set yet
        // and the widget pointers are null. refresh() must therefore not run before the
        // constructor body has created the widgets.
        queuedRefresh.subscribe(model.objectWillChange);
    }

    RulesAppChooser* chooser = nullptr;
    ChoicePicker* arrange = nullptr;
    RulesAppChips* alwaysNext = nullptr;
    palem::PalemToggle* tabsFirst = nullptr;
    RulesAppChips* hidden = nullptr;
    RulesPreviewBox* preview = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

const std::vector<SettingsChoice<std::optional<ArrangeMode>>>& RulesRuleSheet::arrangeChoices() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The empty optional is a real choice here, "As usual", and not a missing value.
    static const std::vector<SettingsChoice<std::optional<ArrangeMode>>> choices{
        {ArrangeMode::adaptive, "Adaptive"},
        {ArrangeMode::recent, "Recent"},
        {ArrangeMode::mostUsed, "Most used"},
        {std::nullopt, "As usual"}};
    return choices;
}

// draftID_ ties the sheet to the draft present now. Without a draft it gets a random id, which
// matches no later draft, so refresh() returns early each time and the controls stay unfilled.
RulesRuleSheet::RulesRuleSheet(RulesSettingsModel& model, QWidget* parent)
    : QDialog(parent), model_(model),
      draftID_(model.draft() ? model.draft()->id : platform::UUID::random()),
      parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.rules.sheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Rule"));
    auto& parts = *parts_;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::space20, paddingTop, Spacing::space20, Spacing::space16);
    column->setSpacing(rowSpacing);
    column->addWidget(new palem::PanelLabel(tr("Rule"), Font::headline(), this));

    parts.chooser = new RulesAppChooser(this);
    parts.chooser->setObjectName(QStringLiteral("settings.rules.sheet.app"));
    // The lambdas capture the sheet and reach the draft only inside editDraft, so no pointer to
    // the draft is kept between edits.
    parts.chooser->onChoose = [this](const AppRef& app) {
        model_.editDraft([&](RulesDraft& draft) { draft.choose(app); });
    };
    column->addLayout(line(tr("When I\u2019m in"), parts.chooser, *this));

    parts.arrange = new ChoicePicker(
        tr("Arrange windows"), arrangeChoices(),
        SettingsPaneModel::Binding<std::optional<ArrangeMode>>{
            [this] {
                // Without a draft this yields the empty optional, the same value as the "As usual"
                // choice, so the picker always has something to show.
                const auto& draft = model_.draft();
                return draft ? draft->arrange : std::nullopt;
            },
            [this](std::optional<ArrangeMode> arrange) {
                model_.editDraft([&](RulesDraft& draft) { draft.arrange = arrange; });
            }},
        this);
    parts.arrange->setObjectName(QStringLiteral("settings.rules.sheet.arrange"));
    column->addLayout(line(tr("Arrange windows"), parts.arrange, *this));

    parts.alwaysNext = new RulesAppChips(QStringLiteral("settings.rules.sheet.alwaysNext"), this);
    parts.alwaysNext->onChange = [this](const std::vector<AppRef>& list) {
        model_.editDraft([&](RulesDraft& draft) { draft.setAlwaysNext(list); });
    };
    column->addLayout(apps(tr("Always right after the previous window"), parts.alwaysNext, *this));

    parts.tabsFirst = new palem::PalemToggle(tr("Show this app\u2019s tabs first"), this);
    parts.tabsFirst->setLabelHidden(true);
    parts.tabsFirst->setObjectName(QStringLiteral("settings.rules.sheet.tabsFirst"));
    // Connected to clicked and not toggled: refresh() calls setChecked, which emits toggled, and
    // would otherwise write the value it has just read back into the draft.
    connect(parts.tabsFirst, &QAbstractButton::clicked, this, [this](bool on) {
        model_.editDraft([&](RulesDraft& draft) { draft.tabsFirst = on; });
    });
    column->addLayout(line(tr("Show this app\u2019s tabs first"), parts.tabsFirst, *this));

    parts.hidden = new RulesAppChips(QStringLiteral("settings.rules.sheet.hidden"), this);
    parts.hidden->onChange = [this](const std::vector<AppRef>& list) {
        model_.editDraft([&](RulesDraft& draft) { draft.setHidden(list); });
    };
    column->addLayout(apps(tr("Never show while I\u2019m here"), parts.hidden, *this));

    parts.preview = new RulesPreviewBox(this);
    column->addWidget(parts.preview);
    buildButtons(*column);
    // Fills the controls from the draft and sets the size before the first show, so it has to
    // follow buildButtons, which creates the delete and save buttons it uses.
    refresh();
}

RulesRuleSheet::~RulesRuleSheet() = default;

// Puts Delete at the leading edge and Cancel and Save at the trailing one, with a stretch between
// them. Called once by the constructor, after the rows above have been added to the column.
void RulesRuleSheet::buildButtons(QVBoxLayout& column) {
    auto& parts = *parts_;
    column.addSpacing(Spacing::space4);
    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::space8);
    parts.remove = new palem::PalemDestructiveButton(tr("Delete Rule"), this);
    parts.remove->setObjectName(QStringLiteral("settings.rules.sheet.delete"));
    connect(parts.remove, &QPushButton::clicked, this, [this] { model_.deleteDraft(); });
    row->addWidget(parts.remove);
    row->addStretch(1);
    parts.cancel = new QPushButton(tr("Cancel"), this);
    parts.cancel->setObjectName(QStringLiteral("settings.rules.sheet.cancel"));
    // In a dialog, a push button is auto-default and becomes the default one on gaining focus.
    // Turning that off keeps Return from cancelling when Cancel has the focus.
    parts.cancel->setAutoDefault(false);
    connect(parts.cancel, &QPushButton::clicked, this, [this] { reject(); });
    row->addWidget(parts.cancel);
    parts.save = new QPushButton(tr("Save"), this);
    parts.save->setObjectName(QStringLiteral("settings.rules.sheet.save"));
    parts.save->setDefault(true);
    // Only asks the model to save; the dialog stays open until its draft is gone.
    connect(parts.save, &QPushButton::clicked, this, [this] { model_.save(); });
    row->addWidget(parts.save);
    column.addLayout(row);
}

void RulesRuleSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Asked for on every show event. Until the apps arrive, the choosers work with the catalogue
    // the model already holds.
    model_.loadApps();
}

// Escape and the window's close button also come through here, as QDialog routes them to reject().
// The base class is not called: clearing the draft is what leads to closing, and a second call
// finds no draft and does nothing.
void RulesRuleSheet::reject() {
    if (model_.draft())
        model_.setDraft(std::nullopt);
}

// Copies the draft into every control. It returns early when the draft is gone or has another id,
// so a sheet about to close keeps its last content and never shows a different rule.
void RulesRuleSheet::refresh() {
    auto& parts = *parts_;
    const auto& draft = model_.draft();
    // The pane closes the sheet once its draft is gone.
    if (!draft || draft->id != draftID_)
        return;
    const auto& catalog = model_.catalog();
    parts.chooser->setContent(draft->app, catalog);
    // Gets no value passed, unlike its neighbours, because the picker has its own getter for the
    // draft from the binding.
    parts.arrange->refresh();
    parts.alwaysNext->setContent(draft->alwaysNext, catalog);
    parts.tabsFirst->setChecked(draft->tabsFirst);
    parts.hidden->setContent(draft->hidden, catalog);
    // A draft without an app passes no name, and the caption then says "this app".
    parts.preview->setContent(draft->app ? std::optional(draft->app->name) : std::nullopt,
                              model_.previewTags());
    // A new rule has nothing stored to delete yet, and a rule without an app cannot be saved.
    parts.remove->setVisible(!draft->isNew);
    parts.save->setEnabled(draft->app.has_value());
    // Last, because new chips and a hidden delete button can change the height needed.
    fitHeight();
}

// Exactly as wide as specified; as tall as the wrapped chip lines need.
void RulesRuleSheet::fitHeight() {
    // Wrapping makes the height depend on the width, so the layout is asked for its height at the
    // sheet's fixed width; sizeHint() serves only if nothing in the layout wraps.
    const int height = hasHeightForWidth() ? heightForWidth(sheetWidth) : sizeHint().height();
    // Skipped when the size already fits, so a refresh that changes no height causes no resize.
    if (size() != QSize(sheetWidth, height))
        setFixedSize(sheetWidth, height);
}

RulesAppChooser* RulesRuleSheet::chooser() const {
    return parts_->chooser;
}
ChoicePicker* RulesRuleSheet::arrangePicker() const {
    return parts_->arrange;
}
RulesAppChips* RulesRuleSheet::alwaysNextChips() const {
    return parts_->alwaysNext;
}
palem::PalemToggle* RulesRuleSheet::tabsFirstSwitch() const {
    return parts_->tabsFirst;
}
RulesAppChips* RulesRuleSheet::hiddenChips() const {
    return parts_->hidden;
}
RulesPreviewBox* RulesRuleSheet::preview() const {
    return parts_->preview;
}
QPushButton* RulesRuleSheet::deleteButton() const {
    return parts_->remove;
}
QPushButton* RulesRuleSheet::cancelButton() const {
    return parts_->cancel;
}
QPushButton* RulesRuleSheet::saveButton() const {
    return parts_->save;
}

} // namespace ferrow
