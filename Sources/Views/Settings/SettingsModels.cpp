#include "Views/Settings/SettingsModels.h"

#include "Engine/Settings/AboutSettingsModel.h"
#include "Engine/Settings/AppearanceSettingsModel.h"
#include "Engine/Settings/GeneralSettingsModel.h"

namespace ferrow {

namespace {

const DateProviding& dates(const SettingsDependencies& dependencies) {
    static const SystemDateProvider system;
    return dependencies.dateProvider ? *dependencies.dateProvider : system;
}

} // namespace

// Neither pane has a refresh signal of its own: both follow the store alone.
SettingsModels::SettingsModels(const SettingsDependencies& dependencies)
    : general_(std::make_unique<GeneralSettingsModel>(GeneralSettingsModel::Dependencies{
          .settings = dependencies.settings,
          .loginItem = dependencies.loginItem,
          .setRecordingShortcut = dependencies.setRecordingShortcut,
          .refresh = nullptr})),
      appearance_(std::make_unique<AppearanceSettingsModel>(
          AppearanceSettingsModel::Dependencies{.settings = dependencies.settings,
                                                .permissions = dependencies.permissions,
                                                .router = dependencies.router})),
      about_(std::make_unique<AboutSettingsModel>(AboutSettingsModel::Dependencies{
          .info = dependencies.bundleInfo,
          .dateProvider = dates(dependencies),
          .calendar = dependencies.calendar,
          .displayAccessibility = dependencies.displayAccessibility,
          .openURL = dependencies.openURL})) {}

SettingsModels::~SettingsModels() = default;

} // namespace ferrow
