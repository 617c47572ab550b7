#pragma once

#include "Views/Settings/SettingsDependencies.h"

namespace ferrow {

// The pane models of one settings window, built once from its dependencies when the window is
// made and kept as long as it lives, while the pane views come and go with the selection.
// Panes still to come have no model yet.
class SettingsModels {
public:
    explicit SettingsModels(const SettingsDependencies& dependencies);
    SettingsModels(const SettingsModels&) = delete;
    SettingsModels& operator=(const SettingsModels&) = delete;
    ~SettingsModels();
};

} // namespace ferrow
