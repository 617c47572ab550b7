#pragma once

#include "Views/Settings/SettingsDependencies.h"

#include <memory>

namespace ferrow {

class AppearanceSettingsModel;
class GeneralSettingsModel;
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
    LearningSettingsModel& learning() const { return *learning_; }

private:
    std::unique_ptr<GeneralSettingsModel> general_;
    std::unique_ptr<AppearanceSettingsModel> appearance_;
    std::unique_ptr<LearningSettingsModel> learning_;
};

} // namespace ferrow
