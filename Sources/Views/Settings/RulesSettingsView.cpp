/*
 * Builds the Rules pane and keeps its rows and its rule sheet in step with the model. Clicks on
 * the rows and on the add button only call the model. The model's change signal schedules
 * refresh(), which reconciles both lists and then opens or closes the sheet to match the draft.
 * Showing the pane checks the sheet as well, because a draft that begins while the pane is hidden
 * gets no sheet until then.
 */
#include "Views/Settings/RulesSettingsView.h"

#include "Engine/Settings/RulesSettingsModel.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Settings/FerrowSheetStyle.h"
#include "Views/Settings/RulesRuleRow.h"
#include "Views/Settings/RulesRuleSheet.h"
#include "Views/Settings/RulesSuggestionRow.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Shared/KeyedRows.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstddef>
#include <vector>

namespace ferrow {

using palem::Spacing;

// The raw pointers own nothing: the widgets and layouts belong to Qt's parent tree. The sheet is
// held in a QPointer, which turns null by itself if the dialog is destroyed.
struct RulesSettingsView::Parts {
    // Runs while the view's members are still being initialised, so the layouts below are null. A
    // refresh must not run before the constructor body has built both sections. Capturing the view
    // by reference holds because the view owns this object.
    Parts(RulesSettingsView& view, RulesSettingsModel& model)
        : queuedRefresh(view, [&view] { view.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
    }

    QVBoxLayout* rulesLayout = nullptr;
    std::vector<RulesRuleRow*> rules;
    QWidget* suggestionsSection = nullptr;
    QVBoxLayout* suggestionsLayout = nullptr;
    std::vector<RulesSuggestionRow*> suggestions;
    QPointer<RulesRuleSheet> sheet;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

RulesSettingsView::RulesSettingsView(RulesSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.rules"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                             Spacing::space20);
    form->setSpacing(Spacing::space20);
    // Both sections must exist before refresh(), which dereferences their layouts and the
    // suggestions section. The order here is also their order on screen.
    buildRulesSection(*form);
    buildSuggestionsSection(*form);
    // Takes the spare height, so the sections stay at the top of a tall pane.
    form->addStretch(1);
    // Fills the rows at once. The view is not visible yet, so a draft that already exists waits
    // for showEvent() to get its sheet.
    refresh();
}

// The sheet goes first: it edits the model through this view's model reference.
RulesSettingsView::~RulesSettingsView() {
    // Left to Qt's own child cleanup, the sheet would be deleted in the QWidget base destructor,
    // after this class's members are gone. With no sheet open this deletes null, which does
    // nothing.
    delete parts_->sheet.data();
}

RulesRuleSheet* RulesSettingsView::ruleSheet() const {
    return parts_->sheet.data();
}

const std::vector<RulesRuleRow*>& RulesSettingsView::ruleRows() const {
    return parts_->rules;
}

const std::vector<RulesSuggestionRow*>& RulesSettingsView::suggestionRows() const {
    return parts_->suggestions;
}

void RulesSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.loadApps();
    // Qt marks a widget visible before it sends the show event, so the isVisible() test that held
    // a draft back earlier passes now.
    refreshSheet();
}

void RulesSettingsView::buildRulesSection(QVBoxLayout& form) {
    QVBoxLayout* content = nullptr;
    addSettingsSection(
        form, *this, new SettingsSectionHeader(tr("When I\u2019m In\u2026"), nullptr), content,
        new palem::PalemSettingsNote(tr("A rule changes the order only while you are in that app. "
                                        "Everywhere else your usual order applies."),
                                     this));
    // The rows get a layout of their own inside the card's, so the add button stays below them
    // however many there are.
    parts_->rulesLayout = new QVBoxLayout;
    parts_->rulesLayout->setSpacing(Spacing::space12);
    content->addLayout(parts_->rulesLayout);
    auto* add = new QPushButton(tr("Add Rule\u2026"), this);
    add->setObjectName(QStringLiteral("settings.rules.add"));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Return could then
    // press it.
    add->setAutoDefault(false);
    add->setIcon(palem::SystemSymbol::icon("plus", palette().color(QPalette::ButtonText)));
    // No rule is passed, so the model starts a draft for a new one. The sheet is not opened here:
    // it follows from the refresh once the draft exists.
    connect(add, &QPushButton::clicked, this, [this] { model_.beginEditing(std::nullopt); });
    content->addWidget(add, 0, Qt::AlignLeading);
}

void RulesSettingsView::buildSuggestionsSection(QVBoxLayout& form) {
    QVBoxLayout* content = nullptr;
    parts_->suggestionsSection = addSettingsSection(
        form, *this, new palem::PanelLabel(tr("Suggested From Your Habits"), font(), this), content,
        new palem::PalemSettingsNote(
            tr("Ferrow only suggests. Nothing becomes a rule until you add it."), this));
    parts_->suggestionsSection->setObjectName(QStringLiteral("settings.rules.suggestions"));
    // Nothing but rows goes on this card, so its own layout serves as the rows' layout.
    parts_->suggestionsLayout = content;
}

void RulesSettingsView::refresh() {
    refreshRules();
    refreshSuggestions();
    refreshSheet();
}

void RulesSettingsView::refreshRules() {
    reconcileRows(
        *parts_->rulesLayout, parts_->rules, model_.settings().rules,
        [](const RulesRuleRow& shown, const AppRule& rule) { return shown.rule().id == rule.id; },
        [this](const AppRule& rule, std::size_t) {
            // Both callbacks take the rule handed to them instead of capturing `rule`: a row is
            // kept across refreshes and updated with set(), so a captured rule would go stale.
            return new RulesRuleRow(
                rule,
                {.open = [this](const AppRule& shown) { model_.beginEditing(shown); },
                 .setEnabled = [this](bool on,
                                      const AppRule& shown) { model_.setEnabled(on, shown); }},
                this);
        },
        [](RulesRuleRow& shown, const AppRule& rule, std::size_t) { shown.set(rule); },
        dropAfterClick);
}

void RulesSettingsView::refreshSuggestions() {
    // One result feeds both the rows and the section's visibility, so the two cannot disagree
    // within a refresh.
    const auto suggestions = model_.suggestions();
    reconcileRows(
        *parts_->suggestionsLayout, parts_->suggestions, suggestions,
        [](const RulesSuggestionRow& shown, const RulesSuggestion& suggestion) {
            return shown.suggestion().pair == suggestion.pair;
        },
        [this](const RulesSuggestion& suggestion, std::size_t) {
            return new RulesSuggestionRow(
                suggestion, [this](const RulesSuggestion& shown) { model_.add(shown); }, this);
        },
        [](RulesSuggestionRow& shown, const RulesSuggestion& suggestion, std::size_t) {
            shown.set(suggestion);
        },
        dropAfterClick);
    // Hides the title and the note along with the empty card.
    parts_->suggestionsSection->setVisible(!suggestions.empty());
}

// Safe to repeat: with a sheet already open on the current draft it changes nothing. If the draft
// changes from A to B, one call closes A's sheet and opens B's.
void RulesSettingsView::refreshSheet() {
    const auto& draft = model_.draft();
    auto* sheet = parts_->sheet.data();
    // The sheet is keyed by its draft: another draft is another sheet.
    if (sheet && (!draft || draft->id != sheet->draftID())) {
        // Cleared before done(), whose signals could lead back here: a nested call then finds no
        // sheet to close a second time.
        parts_->sheet = nullptr;
        // Uses done() and not reject(), since the sheet's reject() also drops the model's draft,
        // which by now may be the next one.
        sheet->done(QDialog::Rejected);
        // Deletion waits for the event loop, so any code of the sheet still on the call stack can
        // finish first.
        sheet->deleteLater();
        sheet = nullptr;
    }
    // Presented over the window the pane is shown in, not before it is placed in one.
    if (!draft || sheet || !isVisible())
        return;
    sheet = new RulesRuleSheet(model_, this);
    ferrowSheetStyle(*sheet);
    // Stored before open(), so a refresh set off by showing the sheet finds it and does not make
    // another. open() returns at once, without waiting for the user.
    parts_->sheet = sheet;
    sheet->open();
}

} // namespace ferrow
