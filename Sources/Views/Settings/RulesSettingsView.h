#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace ferrow {

class RulesRuleRow;
class RulesRuleSheet;
class RulesSettingsModel;
class RulesSuggestionRow;

// The Rules pane: the per-app rules, each opening the rule sheet and with its own switch, a
// button for a new rule, and the rules suggested from the learned habits, each added with one
// click. It keeps no state: the rule sheet is open exactly while the model has a draft, so a
// draft survives a settings change, a minimised window and a pane built again.
class RulesSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit RulesSettingsView(RulesSettingsModel& model, QWidget* parent = nullptr);
    ~RulesSettingsView() override;

    // The open rule sheet, or none.
    RulesRuleSheet* ruleSheet() const;
    // The rows shown, in order.
    const std::vector<RulesRuleRow*>& ruleRows() const;
    const std::vector<RulesSuggestionRow*>& suggestionRows() const;

protected:
    // Fills the apps the sheet's choosers offer, once per model, and presents a draft begun
    // before the pane was shown.
    void showEvent(QShowEvent* event) override;

private:
    struct Parts;

    void buildRulesSection(QVBoxLayout& form);
    void buildSuggestionsSection(QVBoxLayout& form);
    void refresh();
    // Keeps each row by its rule's id, in stored order.
    void refreshRules();
    // Keeps each row by its habit pair, in the model's order.
    void refreshSuggestions();
    // Opens the sheet on a new draft, closes it when the draft is gone.
    void refreshSheet();

    RulesSettingsModel& model_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
