#include "Views/Settings/SettingsModels.h"

#include "Bundles/DesktopFileBundles.h"
#include "Engine/Settings/AppearanceSettingsModel.h"
#include "Engine/Settings/GeneralSettingsModel.h"
#include "Engine/Settings/LearningSettingsModel.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/InstalledAppName.h"

namespace ferrow {

namespace {

// The installed apps' desktop entries, read again at each lookup.
std::optional<std::string> desktopAppName(const std::string& bundleID) {
    static const platform::bundles::DesktopFileBundles bundles;
    return installedAppName(bundles, bundleID);
}

} // namespace

// General and Appearance follow the store alone; Learning follows the learned data too.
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
      learning_(std::make_unique<LearningSettingsModel>(LearningSettingsModel::Dependencies{
          .settings = dependencies.settings,
          .learning = dependencies.learning,
          .appList = &dependencies.appList,
          .installedName = desktopAppName,
          .onMain = [&queue = dependencies.mainQueue](
                        LearningSettingsModel::Job job) { queue.post(std::move(job)); },
          .refresh = dependencies.learningChanges})) {}

SettingsModels::~SettingsModels() = default;

} // namespace ferrow
