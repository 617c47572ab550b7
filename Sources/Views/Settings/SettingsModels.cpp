#include "Views/Settings/SettingsModels.h"

#include "Bundles/DesktopFileBundles.h"
#include "Engine/Settings/AppListModel.h"
#include "Engine/Settings/AppearanceSettingsModel.h"
#include "Engine/Settings/GeneralSettingsModel.h"
#include "Engine/Settings/RulesSettingsModel.h"
#include "Helpers/System/InstalledAppName.h"

namespace ferrow {

namespace {

// The installed apps' desktop entries, read again at each lookup.
std::optional<std::string> desktopAppName(const std::string& bundleID) {
    static const platform::bundles::DesktopFileBundles bundles;
    return installedAppName(bundles, bundleID);
}

} // namespace

// General and Appearance follow the store alone; Rules also follows what was learned.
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
      pinList_(std::make_unique<AppListModel>(
          AppListModel::Dependencies{.settings = dependencies.settings,
                                     .appList = dependencies.appList,
                                     .field = &FerrowSettings::pins,
                                     .mainQueue = dependencies.mainQueue})),
      neverShowList_(std::make_unique<AppListModel>(
          AppListModel::Dependencies{.settings = dependencies.settings,
                                     .appList = dependencies.appList,
                                     .field = &FerrowSettings::neverShow,
                                     .mainQueue = dependencies.mainQueue})),
      rules_(std::make_unique<RulesSettingsModel>(
          RulesSettingsModel::Dependencies{.settings = dependencies.settings,
                                           .learning = dependencies.learning,
                                           .appList = dependencies.appList,
                                           .mainQueue = dependencies.mainQueue,
                                           .refresh = dependencies.learningChanges,
                                           .installedName = desktopAppName})) {}

SettingsModels::~SettingsModels() = default;

} // namespace ferrow
