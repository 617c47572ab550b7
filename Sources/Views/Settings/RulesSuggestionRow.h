#pragma once

#include "Engine/Settings/RulesSettingsModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace ferrow {

// One rule suggested from the learned habits: the app it would be for, the sentence "In Mail:
// Safari always second" with the app's name in bold, why it is suggested, and Add. The pane
// keeps one row per habit pair and gives it the current suggestion on every refresh.
class RulesSuggestionRow final : public QWidget {
    Q_OBJECT

public:
    RulesSuggestionRow(RulesSuggestion suggestion, std::function<void(const RulesSuggestion&)> add,
                       QWidget* parent = nullptr);
    ~RulesSuggestionRow() override;

    const RulesSuggestion& suggestion() const { return suggestion_; }
    void set(RulesSuggestion suggestion);

    // The sentence as rich text, every name escaped. It says "second" also where adding would
    // put the app after the rule's other always-next apps.
    static QString sentence(const RulesSuggestion& suggestion);

    QLabel* sentenceLabel() const;
    QPushButton* addButton() const;

private:
    struct Parts;

    void display(const RulesSuggestion& suggestion);

    RulesSuggestion suggestion_;
    std::function<void(const RulesSuggestion&)> add_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
