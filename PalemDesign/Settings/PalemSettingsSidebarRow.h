#pragma once

#include "PalemDesign/Settings/PalemSettingsSection.h"

#include <QAbstractButton>

namespace palem {

// One section in the settings sidebar: its symbol and title, on the accent colour while it is
// the selected section. The whole row takes the click; the shell decides what is selected.
class PalemSettingsSidebarRow final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;

    explicit PalemSettingsSidebarRow(PalemSettingsSection section, QWidget* parent = nullptr);

    const PalemSettingsSection& section() const { return section_; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicks report the row; only the shell changes the selection.
    void nextCheckState() override {}

private:
    PalemSettingsSection section_;
};

} // namespace palem
