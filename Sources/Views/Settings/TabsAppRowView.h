#pragma once

#include "Engine/Settings/TabsSettingsModel.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace palem {
class PalemStatusLabel;
class PalemToggle;
class PanelLabel;
} // namespace palem

namespace ferrow {

class AppIconView;

// One app of the Tabs pane: its icon and name, then "Not available", or the automation status
// (with "Open Settings" when not allowed) and the switch that reads its tabs. Made once per
// catalogue entry and set again in place on each refresh.
class TabsAppRowView final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // The user flipped the switch.
        std::function<void(bool on)> setOn;
        std::function<void()> openSettings;
    };

    TabsAppRowView(const TabsAppRow& row, Actions actions, QWidget* parent = nullptr);

    // The same app, as the model lists it now.
    void apply(const TabsAppRow& row);

private:
    void refreshStatus(const std::optional<TabsAppRow::Status>& status);

    TabsAppRow row_;
    AppIconView* icon_;
    palem::PanelLabel* name_;
    palem::PanelLabel* unavailable_;
    palem::PalemStatusLabel* status_;
    QPushButton* openSettings_;
    palem::PalemToggle* toggle_;
};

} // namespace ferrow
