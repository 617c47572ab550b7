#pragma once

#include "CompositionRoot.h"
#include "Helpers/LaunchArguments.h"
#include "Helpers/ReopenRequest.h"
#include "Models/SettingsEnums.h"
#include "Protocols/AppRouting.h"
#include "Views/MenuBar/StatusTray.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferrow {

class StatusItemController;
class StatusMenuCommands;
class SwitcherController;
class SwitcherViewModel;

// The application once launching has finished: it builds the services, the status item and the
// routing, follows the takeover state and the settings the status item and the appearance depend
// on, acts on the launch options, and stops the core once when the application ends.
// Main thread only.
class AppDelegate {
public:
    struct Options {
        // None: the desktop's system tray.
        std::unique_ptr<StatusTray> tray = nullptr;
        // None: the application's own routing of its windows.
        std::function<std::shared_ptr<AppRouting>(AppDelegate&)> makeRouter = nullptr;
        // What Quit does: ends the event loop, whose end stops the core.
        std::function<void()> terminate = nullptr;
        // None: the process's own arguments.
        std::optional<LaunchArguments> arguments = std::nullopt;
        // Where a link (a web page, a mail link) goes; none: the desktop's handler for it.
        std::function<void(const std::string&)> openURL = nullptr;
    };

    AppDelegate(CompositionRoot::Environment environment, Options options);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
    ~AppDelegate();

    // Builds and starts everything, in order, then honours the launch options.
    void applicationDidFinishLaunching();
    // Stops the core; later calls do nothing.
    void applicationWillTerminate();
    // Closing a window never quits: the status item is the application's lasting presence.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Opening the application again: settings once set up, else onboarding. Always false.
    bool applicationShouldHandleReopen();
    // What a second launch asked for: a reopen, or the settings as --open-settings opens them at
    // launch.
    void handleReopenRequest(const ReopenRequest& request);

    // The status item's label, tooltip and visibility from the takeover state and the settings.
    void refreshStatusIcon();
    // The status menu for one opening.
    std::unique_ptr<QMenu> makeStatusMenu();
    void menuCommand(const QAction& chosen);

    CompositionRoot* root() { return root_.get(); }
    StatusItemController* statusItem() { return statusItem_.get(); }
    SwitcherViewModel* switcherModel() { return switcherModel_.get(); }
    SwitcherController* switcherController() { return switcherController_.get(); }
    AppRouting& router() { return *router_; }

private:
    std::shared_ptr<AppRouting> makeAppRouter();
    void buildSwitcher();
    void observe();
    void handleLaunch();
    // The settings at the section once onboarding is done; until then onboarding.
    void openSettingsOnceSetUp(std::optional<SettingsSection> section);
    void onboardingFinished();
    void setRecordingShortcut(bool recording);
    static void apply(AppearanceMode mode);

    CompositionRoot::Environment environment_;
    Options options_;
    LaunchArguments arguments_;
    std::unique_ptr<CompositionRoot> root_;
    std::shared_ptr<AppRouting> router_;
    std::unique_ptr<SwitcherViewModel> switcherModel_;
    std::unique_ptr<SwitcherController> switcherController_;
    std::unique_ptr<StatusMenuCommands> commands_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::vector<platform::AnyCancellable> cancellables_;
    bool stopped_ = false;
    // Queued refreshes and subscribers hold this weakly and do nothing once the delegate is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace ferrow
