#pragma once

#include <QWidget>

#include <memory>

namespace ferrow {

class GeneralResetConfirmation;
class GeneralSettingsModel;

// The General pane: launch at login and the tray icon, the switchers with their scopes and
// shortcuts, the show delay, and a reset of all settings behind a confirmation sheet. Every
// value comes from the model, every change goes back through it; the switcher rows are kept by
// id across refreshes, so a shortcut being recorded survives a settings change.
class GeneralSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit GeneralSettingsView(GeneralSettingsModel& model, QWidget* parent = nullptr);
    ~GeneralSettingsView() override;

    // True while the reset sheet is open; the sheet, or none.
    bool confirmsReset() const;
    GeneralResetConfirmation* resetSheet() const;

protected:
    // The switch follows a login item changed while the pane was away.
    void showEvent(QShowEvent* event) override;

private:
    struct Parts;

    void refresh();
    // Keeps each row by its switcher's id, in list order.
    void refreshRows();
    void openResetSheet();
    void closeResetSheet();

    GeneralSettingsModel& model_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
