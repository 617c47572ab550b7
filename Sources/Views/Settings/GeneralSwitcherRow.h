#pragma once

#include "Engine/Settings/GeneralSettingsModel.h"

#include <QWidget>

namespace palem {
class PalemShortcutRecorder;
class PanelLabel;
class PalemSymbolButton;
} // namespace palem

namespace ferrow {

class ChoicePicker;

// One switcher: its title and subtitle, then, for an added switcher, the scope picker, then the
// shortcut field, then, for an added switcher, the remove button. Every control calls the model
// with the switcher's id; the row never edits a copy.
class GeneralSwitcherRow final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the row.
    GeneralSwitcherRow(GeneralSettingsModel& model, const GeneralSettingsModel::SwitcherRow& row,
                       QWidget* parent = nullptr);

    const platform::UUID& id() const { return row_.id; }
    // Shows the switcher as it is now; a recording in progress goes on.
    void update(const GeneralSettingsModel::SwitcherRow& row);

    palem::PalemShortcutRecorder& recorder() const { return *recorder_; }
    // None for a built-in switcher.
    ChoicePicker* scopePicker() const { return scope_; }
    palem::PalemSymbolButton* removeButton() const { return remove_; }
    QString title() const;
    QString subtitle() const;

private:
    void showTexts();

    GeneralSettingsModel& model_;
    GeneralSettingsModel::SwitcherRow row_;
    palem::PanelLabel* title_;
    palem::PanelLabel* subtitle_;
    ChoicePicker* scope_ = nullptr;
    palem::PalemShortcutRecorder* recorder_;
    palem::PalemSymbolButton* remove_ = nullptr;
};

} // namespace ferrow
