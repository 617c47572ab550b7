/*
 * Builds all the pane models of a settings window from one set of dependencies. Members are
 * initialised in the order the header declares them, and two models are given another by
 * reference: the Windows model takes the never-show list and the Order model takes the pin list.
 * Each list must therefore stay declared before the model that uses it, or a null pointer would be
 * dereferenced here. The two lists are the same kind of model, told apart by the settings field
 * they are pointed at. The Learning model gets its way back to the main thread as a callback that
 * posts to the main queue, which it holds by reference.
 */
#include "Views/Settings/SettingsModels.h"

#include "Bundles/DesktopFileBundles.h"
#include "Engine/Settings/AboutSettingsModel.h"
#include "Engine/Settings/AppListModel.h"
#include "Engine/Settings/AppearanceSettingsModel.h"
#include "Engine/Settings/GeneralSettingsModel.h"
#include "Engine/Settings/LearningSettingsModel.h"
#include "Engine/Settings/OrderSettingsModel.h"
#include "Engine/Settings/RulesSettingsModel.h"
#include "Engine/Settings/TabsSettingsModel.h"
#include "Engine/Settings/WindowsSettingsModel.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/InstalledAppName.h"

namespace ferrow {

namespace {

// Picks the clock for the About model: the one in the dependencies if there is one, otherwise the
// system's.
const DateProviding& dates(const SettingsDependencies& dependencies) {
    // Static because a reference to it is returned: a plain local would be gone before the About
    // model could use it. It is made on the first call and shared by every later one.
    static const SystemDateProvider system;
    return dependencies.dateProvider ? *dependencies.dateProvider : system;
}

// The installed apps' desktop entries, read again at each lookup.
std::optional<std::string> desktopAppName(const std::string& bundleID) {
    // One object serves every lookup and lives until the program ends. The Rules and Learning
    // models receive this function itself, so neither has to hold or own the bundles.
    static const platform::bundles::DesktopFileBundles bundles;
    return installedAppName(bundles, bundleID);
}

} // namespace

// Rules and Learning follow what was learned as well as the store; the other panes follow the
// store alone.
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
      windows_(std::make_unique<WindowsSettingsModel>(WindowsSettingsModel::Dependencies{
          .settings = dependencies.settings, .neverShow = *neverShowList_})),
      tabs_(std::make_unique<TabsSettingsModel>(
          TabsSettingsModel::Dependencies{.settings = dependencies.settings,
                                          .router = dependencies.router,
                                          .permissions = dependencies.permissions})),
      updater_(dependencies.updater), isTeamSigned_(dependencies.isTeamSigned),
      order_(std::make_unique<OrderSettingsModel>(OrderSettingsModel::Dependencies{
          .settings = dependencies.settings, .pinList = *pinList_})),
      about_(std::make_unique<AboutSettingsModel>(AboutSettingsModel::Dependencies{
          .info = dependencies.bundleInfo,
          .dateProvider = dates(dependencies),
          .calendar = dependencies.calendar,
          .displayAccessibility = dependencies.displayAccessibility,
          .openURL = dependencies.openURL})),
      rules_(std::make_unique<RulesSettingsModel>(
          RulesSettingsModel::Dependencies{.settings = dependencies.settings,
                                           .learning = dependencies.learning,
                                           .appList = dependencies.appList,
                                           .mainQueue = dependencies.mainQueue,
                                           .refresh = dependencies.learningChanges,
                                           .installedName = desktopAppName})),
      learning_(std::make_unique<LearningSettingsModel>(LearningSettingsModel::Dependencies{
          .settings = dependencies.settings,
          .learning = dependencies.learning,
          .appList = &dependencies.appList,
          .installedName = desktopAppName,
          .onMain = [&queue = dependencies.mainQueue](
                        LearningSettingsModel::Job job) { queue.post(std::move(job)); },
          .refresh = dependencies.learningChanges})) {}

// Defined here, where the model types are complete: the header only declares them, and a
// unique_ptr needs the full type to delete its object. Members are destroyed in reverse order of
// declaration, so the Order and Windows models go before the lists they were given.
SettingsModels::~SettingsModels() = default;

} // namespace ferrow
