#include "Views/Settings/SettingsModels.h"

namespace ferrow {

SettingsModels::SettingsModels(const SettingsDependencies&) {}

SettingsModels::~SettingsModels() = default;

} // namespace ferrow
