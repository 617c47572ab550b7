#pragma once

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ferrow {

class TabsSettingsModel;

// The Tabs pane: whether the switcher lists tabs, how many of each app and where, and one row
// per app of the tab catalogue with its switch and automation status. Controls are made once
// and set again on each refresh; the rows and their status are read afresh each time.
class TabsSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit TabsSettingsView(TabsSettingsModel& model, QWidget* parent = nullptr);
    ~TabsSettingsView() override;

    TabsSettingsModel& model() const { return model_; }

private:
    struct Parts;

    void buildTabsSection(QVBoxLayout& form);
    void buildAppsSection(QVBoxLayout& form);
    void refresh();

    TabsSettingsModel& model_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
