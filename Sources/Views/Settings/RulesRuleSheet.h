#pragma once

#include "Engine/Settings/SettingsChoice.h"
#include "Foundation/UUID.h"
#include "Models/SettingsEnums.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace palem {
class PalemToggle;
}

namespace ferrow {

class ChoicePicker;
class RulesAppChips;
class RulesAppChooser;
class RulesPreviewBox;
class RulesSettingsModel;

// The sheet that edits one rule: its app, order, always-next and never-shown apps and tabs,
// with a live preview of what a switcher press from the app offers. Every control writes
// straight into the model's draft; Save (Return, once an app is chosen) stores it, Delete Rule
// (a stored rule only) removes it, Cancel (Escape, or closing the sheet) drops it. The pane
// closes the sheet when the draft is gone. Opened window-modal with open().
class RulesRuleSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 440;

    // None stands for the global order ("As usual").
    static const std::vector<SettingsChoice<std::optional<ArrangeMode>>>& arrangeChoices();

    // The model must outlive the sheet, and have a draft.
    explicit RulesRuleSheet(RulesSettingsModel& model, QWidget* parent = nullptr);
    ~RulesRuleSheet() override;

    // The draft it was opened on.
    const platform::UUID& draftID() const { return draftID_; }

    RulesAppChooser* chooser() const;
    ChoicePicker* arrangePicker() const;
    RulesAppChips* alwaysNextChips() const;
    palem::PalemToggle* tabsFirstSwitch() const;
    RulesAppChips* hiddenChips() const;
    RulesPreviewBox* preview() const;
    QPushButton* deleteButton() const;
    QPushButton* cancelButton() const;
    QPushButton* saveButton() const;

    // Escape and the window's close drop the draft, as Cancel does.
    void reject() override;

protected:
    // The choosers offer the installed apps.
    void showEvent(QShowEvent* event) override;

private:
    struct Parts;

    void buildButtons(QVBoxLayout& column);
    void refresh();
    void fitHeight();

    RulesSettingsModel& model_;
    platform::UUID draftID_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
