#pragma once

#include "Bundles/Bundles.h"
#include "Desktop/DesktopServices.h"
#include "Foundation/Calendar.h"
#include "Foundation/Log.h"
#include "Foundation/MainQueue.h"
#include "Foundation/Subject.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/Palem/LoginItemManaging.h"
#include "Helpers/Updater/UpdateCheckPresenting.h"
#include "Helpers/Updater/UpdateControlling.h"
#include "Helpers/Updater/UpdaterService.h"
#include "Models/Identifiers.h"
#include "Process/Processes.h"
#include "Protocols/DateProviding.h"
#include "Protocols/WindowOutlining.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace palem {
class UpdateControllerAdapter;
}

namespace ferrow {

class AXElementStore;
class AccessibilityWindowReading;
class AppListProvider;
class CarbonTriggerSource;
class EventTapSessionKeySource;
class LearningService;
class PrivateAPI;
class ProcessSwitcherGuard;
class SettingsStore;
class SwitcherCoordinator;
class SystemDisplayAccessibility;
class SystemNativeSwitcher;
class SystemPermissions;
class SystemPointer;
class SystemSecureInput;
class SystemWindowActing;
class SystemWindowFocusing;
class TabDirectory;
class TakeoverController;
class UnresponsiveApps;
class WindowRegistry;
class WindowServerListing;
class WorkspaceWindowEventSource;
class ThumbnailStore;

// Builds every long-lived service of the core once, wires them together, starts them and owns
// them for the life of the process. Main thread only. There is no stop of its own: shutting down
// is the coordinator's stop(), called by the application.
class CompositionRoot {
public:
    // Where the services stand: the desktop backend (a real one, or the simulated desktop in
    // tests) and the process's surroundings. Everything referenced must outlive the root.
    struct Environment {
        platform::DesktopServices desktop;
        const platform::bundles::Bundles& bundles;
        platform::process::Processes& processes;
        platform::UserDefaults& defaults;
        // Its clock paces the takeover and the coordinator.
        platform::MainQueue& mainQueue;
        std::filesystem::path dataDirectory;
        // The glow overlay in the application; nothing drawn where there is none.
        WindowOutlining* outliner = nullptr;
        // The system's date provider where none is given.
        const DateProviding* dateProvider = nullptr;
        platform::Calendar calendar = platform::Calendar::current();
        std::string scriptInterpreter = "/usr/bin/osascript";
        bool allowsPrivateAPI = true;
        int systemMajorVersion = 0;
        ProcessID ownPID = 0;
        // None: read from the running executable's signature.
        std::optional<bool> teamSigned = std::nullopt;
        // The updater of a team-signed build in place of the one the root makes.
        std::function<std::unique_ptr<palem::UpdaterService>()> teamUpdater = nullptr;
        // The update engine a team-signed build's updater drives in place of the real one.
        palem::UpdateControllerFactory updateController = nullptr;
        // Shows the outcome of a check the user asked for; none: nothing is shown.
        std::shared_ptr<palem::UpdateCheckPresenting> updateCheckPresenter = nullptr;
        // The executable whose folder an update replaces; empty: this process's.
        std::filesystem::path executablePath = {};
        // The update feed and its signing key; none: Ferrow's own.
        std::optional<palem::UpdaterConfiguration> updaterConfiguration = std::nullopt;
        // Tests only: the authorities the update server is trusted by instead of the system's.
        std::optional<std::filesystem::path> updateCertificateAuthorities = std::nullopt;
        // None: the autostart entry of the desktop session.
        std::unique_ptr<palem::LoginItemManaging> loginItem = nullptr;
        // What the user has to unbind by hand where the window manager's own Alt-Tab cannot be
        // switched off; empty where it can.
        std::string systemSwitcherByHand = {};
    };

    static constexpr double tabScriptLimit = 3.0;

    explicit CompositionRoot(Environment environment);
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;
    ~CompositionRoot();

    SettingsStore& settings() { return *settings_; }
    LearningService& learning() { return *learning_; }
    TabDirectory& tabs() { return *tabs_; }
    AppListProvider& appList() { return *appList_; }
    SwitcherCoordinator& coordinator() { return *coordinator_; }
    WindowRegistry& registry() { return *registry_; }
    TakeoverController& takeover() { return *takeover_; }
    CarbonTriggerSource& triggers();
    SystemPermissions& permissions();
    SystemSecureInput& secureInput();
    // The previews the switcher draws, over the screen-capture provider.
    ThumbnailStore& thumbnails() { return *thumbnails_; }
    palem::LoginItemManaging& loginItem() { return *loginItem_; }
    palem::UpdaterService& updater() { return *updater_; }
    // At quit, after the coordinator has stopped: swaps in an update that is waiting, and logs
    // how that went. Only the real update engine has one to install.
    void installPendingUpdate();
    bool isTeamSigned() const { return isTeamSigned_; }
    // The dates every service reads, and the display's accessibility options.
    const DateProviding& dates() const { return dates_; }
    const SystemDisplayAccessibility& displayAccessibility() const;
    // What the root was built over.
    const Environment& environment() const { return environment_; }
    // Fires on the main thread after every change of what was learned.
    platform::PassthroughSubject<void>& learningChanges() { return learningChanges_; }

private:
    struct Adapters;

    std::unique_ptr<Adapters> systemAdapters(WindowOutlining& outliner);
    std::unique_ptr<palem::UpdaterService> makeUpdater();
    palem::UpdateControllerFactory updateEngine();
    const palem::UpdaterConfiguration& updaterConfiguration() const;
    void makeCoordinator();
    void start();
    void logUpdaterEvents();

    Environment environment_;
    std::unique_ptr<DateProviding> systemDates_;
    const DateProviding& dates_;
    std::unique_ptr<WindowOutlining> noOutline_;
    platform::PassthroughSubject<void> learningChanges_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppListProvider> appList_;
    bool isTeamSigned_ = false;
    std::unique_ptr<palem::LoginItemManaging> loginItem_;
    std::unique_ptr<palem::UpdaterService> updater_;
    // The real engine's adapter, owned by the updater; null over any other engine.
    palem::UpdateControllerAdapter* updateAdapter_ = nullptr;
    std::unique_ptr<Adapters> adapters_;
    std::unique_ptr<ThumbnailStore> thumbnails_;
    std::unique_ptr<LearningService> learning_;
    std::unique_ptr<TabDirectory> tabs_;
    std::unique_ptr<WindowRegistry> registry_;
    std::unique_ptr<TakeoverController> takeover_;
    std::unique_ptr<SwitcherCoordinator> coordinator_;
    std::optional<platform::AnyCancellable> settingsWatch_;
    platform::Log log_{"com.ferrow.app", "App"};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace ferrow
