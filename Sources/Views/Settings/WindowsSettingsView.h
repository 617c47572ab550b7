#pragma once

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ferrow {

class WindowsSettingsModel;

// The Windows pane: which windows the switcher lists, what a switch brings forward, where the
// panel opens, and the apps never shown, as chips. Controls are made once and set again on each
// refresh, so an open picker and the focus stay; the notes and the focus switch's caption follow
// the stored values.
class WindowsSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit WindowsSettingsView(WindowsSettingsModel& model, QWidget* parent = nullptr);
    ~WindowsSettingsView() override;

private:
    struct Parts;

    void buildShowSection(QVBoxLayout& form);
    void buildSwitchingSection(QVBoxLayout& form);
    void buildNeverShowSection(QVBoxLayout& form);
    void refresh();

    WindowsSettingsModel& model_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
