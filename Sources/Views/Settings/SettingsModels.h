#pragma once

#include "Views/Settings/SettingsDependencies.h"

#include <memory>

namespace ferrow {

class AppListModel;
class AboutSettingsModel;
class AppearanceSettingsModel;
class GeneralSettingsModel;
class WindowsSettingsModel;
class TabsSettingsModel;
class OrderSettingsModel;
class RulesSettingsModel;
class LearningSettingsModel;

// The pane models of one settings window, built once from its dependencies when the window is
// made and kept as long as it lives, while the pane views come and go with the selection.
// Panes still to come have no model yet.
class SettingsModels {
public:
    explicit SettingsModels(const SettingsDependencies& dependencies);
    SettingsModels(const SettingsModels&) = delete;
    SettingsModels& operator=(const SettingsModels&) = delete;
    ~SettingsModels();

    GeneralSettingsModel& general() const { return *general_; }
    AppearanceSettingsModel& appearance() const { return *appearance_; }
    // The pins, for the Order pane, and the apps never shown, for the Windows pane.
    AppListModel& pinList() const { return *pinList_; }
    AppListModel& neverShowList() const { return *neverShowList_; }
    WindowsSettingsModel& windows() const { return *windows_; }
    TabsSettingsModel& tabs() const { return *tabs_; }
    // The Updates pane has no model: it is made over these two.
    palem::UpdaterService& updater() const { return updater_; }
    bool isTeamSigned() const { return isTeamSigned_; }
    OrderSettingsModel& order() const { return *order_; }
    AboutSettingsModel& about() const { return *about_; }
    RulesSettingsModel& rules() const { return *rules_; }
    LearningSettingsModel& learning() const { return *learning_; }

private:
    std::unique_ptr<GeneralSettingsModel> general_;
    std::unique_ptr<AppearanceSettingsModel> appearance_;
    std::unique_ptr<AppListModel> pinList_;
    std::unique_ptr<AppListModel> neverShowList_;
    // After the never-show list, which it edits.
    std::unique_ptr<WindowsSettingsModel> windows_;
    std::unique_ptr<TabsSettingsModel> tabs_;
    palem::UpdaterService& updater_;
    bool isTeamSigned_;
    // After the pin list it edits.
    std::unique_ptr<OrderSettingsModel> order_;
    std::unique_ptr<AboutSettingsModel> about_;
    std::unique_ptr<RulesSettingsModel> rules_;
    std::unique_ptr<LearningSettingsModel> learning_;
};

} // namespace ferrow
