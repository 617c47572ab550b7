/*
 * Builds the application's object graph from an Environment and connects its parts. The adapters
 * over the desktop interfaces come first, then the thumbnails, learning and tabs, then the window
 * registry, takeover controller and coordinator; starting comes last. Later parts are handed
 * references to earlier ones, so the order of construction is an order of dependency. Callbacks
 * that may arrive on other threads post a job to the main queue, and the job checks a weak token
 * before it touches the root.
 */
#include "CompositionRoot.h"

#include "Engine/Learning/LearningService.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Engine/Tabs/TabCatalog.h"
#include "Engine/Tabs/TabDirectory.h"
#include "Engine/Windows/WindowRegistry.h"
#include "Helpers/CodeSigningInfo.h"
#include "Helpers/InMemory/NoOpWindowOutliner.h"
#include "Helpers/Palem/LaunchAtLogin.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/AccessibilityWindowReading.h"
#include "Helpers/System/AppListProvider.h"
#include "Helpers/System/CarbonTriggerSource.h"
#include "Helpers/System/EventTapSessionKeySource.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/ProcessSwitcherGuard.h"
#include "Helpers/System/ScreenCaptureThumbnails.h"
#include "Helpers/System/SystemDisplayAccessibility.h"
#include "Helpers/System/SystemNativeSwitcher.h"
#include "Helpers/System/SystemPermissions.h"
#include "Helpers/System/SystemPointer.h"
#include "Helpers/System/SystemSecureInput.h"
#include "Helpers/System/SystemWindowActing.h"
#include "Helpers/System/SystemWindowFocusing.h"
#include "Helpers/System/Tabs/OsascriptRunner.h"
#include "Helpers/System/Tabs/ScriptTabProvider.h"
#include "Helpers/System/UnresponsiveApps.h"
#include "Helpers/System/WindowServerListing.h"
#include "Helpers/System/WorkspaceWindowEventSource.h"
#include "Helpers/Updater/FerrowUpdaterConfiguration.h"
#include "Helpers/Updater/FrameworkUpdaterService.h"
#include "Helpers/Updater/StubUpdaterService.h"
#include "Helpers/Updater/UpdateControllerAdapter.h"
#include "Store/JSONHabitStore.h"
#include "Store/SettingsStore.h"

namespace ferrow {

// The platform adapters, in the order they are built; one element store is shared by reading,
// events, focusing and acting.
struct CompositionRoot::Adapters {
    // The members are built in the order of their declarations below, whatever the order of this
    // list. An adapter that takes another one must therefore be declared after it.
    Adapters(const Environment& environment, WindowOutlining& outliner)
        : privateAPI(environment.desktop.symbols, environment.allowsPrivateAPI), native(privateAPI),
          guardian(environment.processes), triggers(environment.desktop.hotKeys),
          keys(environment.desktop.eventTap, environment.mainQueue),
          listing(environment.desktop.screens, environment.desktop.windowServer, privateAPI),
          unresponsive(std::make_shared<UnresponsiveApps>(
              [&clock = environment.mainQueue.clock()] { return clock.now(); })),
          reading(environment.desktop.accessibility, environment.desktop.windowServer, privateAPI,
                  elements, unresponsive, environment.ownPID),
          events(environment.desktop.accessibility, environment.desktop.workspace,
                 environment.mainQueue, privateAPI, elements),
          focusing(*elements, environment.desktop.workspace, environment.desktop.accessibility,
                   privateAPI),
          acting(*elements, environment.desktop.workspace, environment.desktop.accessibility),
          outliner(outliner),
          thumbnails(environment.desktop.permissions, environment.desktop.screenCapture,
                     environment.mainQueue.clock()),
          permissions(environment.desktop.permissions, environment.mainQueue),
          secureInput(environment.desktop.secureInput),
          displayAccessibility(environment.desktop.displayOptions),
          pointer(environment.desktop.pointer, environment.desktop.screens,
                  environment.desktop.windowServer) {}

    // First because native, listing, reading, events and focusing are all constructed with it.
    PrivateAPI privateAPI;
    // Set by its own initializer, so it is missing from the constructor's list, yet it is ready
    // before reading, events, focusing and acting use it. The last two get a plain reference,
    // which stays valid because members are destroyed in reverse order.
    std::shared_ptr<AXElementStore> elements = std::make_shared<AXElementStore>();
    SystemNativeSwitcher native;
    ProcessSwitcherGuard guardian;
    CarbonTriggerSource triggers;
    EventTapSessionKeySource keys;
    WindowServerListing listing;
    // Declared before reading, which shares it. Its time function holds a reference to the main
    // queue's clock, so that clock has to outlive it.
    std::shared_ptr<UnresponsiveApps> unresponsive;
    AccessibilityWindowReading reading;
    WorkspaceWindowEventSource events;
    SystemWindowFocusing focusing;
    SystemWindowActing acting;
    // Not owned: it is either the environment's outliner or the root's noOutline_, and that object
    // has to outlive the adapters.
    WindowOutlining& outliner;
    ScreenCaptureThumbnails thumbnails;
    SystemPermissions permissions;
    SystemSecureInput secureInput;
    SystemDisplayAccessibility displayAccessibility;
    SystemPointer pointer;
};

namespace {

std::vector<std::shared_ptr<const TabProviding>> tabProviders(const std::string& interpreter) {
    // Each provider gets a script runner of its own, all with the same time limit and interpreter.
    auto provider = [&](ScriptTabProvider::Family family, std::vector<std::string> bundleIDs) {
        return std::make_shared<const ScriptTabProvider>(
            family, std::move(bundleIDs),
            std::make_shared<const OsascriptRunner>(CompositionRoot::tabScriptLimit, interpreter));
    };
    return {provider(ScriptTabProvider::Family::safari, {"com.apple.Safari"}),
            provider(ScriptTabProvider::Family::chromium, TabCatalog::chromiumBundleIDs()),
            provider(ScriptTabProvider::Family::terminal, {"com.apple.Terminal"})};
}

} // namespace

// The date members read environment_, not the parameter, which has been moved from by then;
// environment_ must therefore be initialised before them. A SystemDateProvider is created only
// when the environment brings no date source.
CompositionRoot::CompositionRoot(Environment environment)
    : environment_(std::move(environment)),
      systemDates_(environment_.dateProvider ? nullptr : std::make_unique<SystemDateProvider>()),
      dates_(environment_.dateProvider ? *environment_.dateProvider : *systemDates_) {
    auto& queue = environment_.mainQueue;
    if (!environment_.outliner)
        noOutline_ = std::make_unique<NoOpWindowOutliner>();
    WindowOutlining& outliner = environment_.outliner ? *environment_.outliner : *noOutline_;

    appList_ = std::make_unique<AppListProvider>(
        environment_.bundles, AppListProvider::defaultRoots(),
        AppListProvider::workspaceRunningBundleIDs(environment_.desktop.workspace));
    settings_ = std::make_unique<SettingsStore>(environment_.defaults);
    // A value given by the environment wins over the actual signature, though the signature is
    // looked up in either case because value_or evaluates its argument first. This has to be
    // settled before makeUpdater, which chooses by it.
    isTeamSigned_ = environment_.teamSigned.value_or(CodeSigningInfo::current().isTeamSigned());
    // Moves the item out of the environment, so from here on loginItem_ is the one to use.
    loginItem_ = environment_.loginItem ? std::move(environment_.loginItem)
                                        : std::make_unique<palem::LaunchAtLogin>();
    updater_ = makeUpdater();
    adapters_ = systemAdapters(outliner);
    thumbnails_ = std::make_unique<ThumbnailStore>(adapters_->thumbnails, queue);

    learning_ = std::make_unique<LearningService>(
        std::make_unique<JSONHabitStore>(environment_.dataDirectory), *settings_, dates_,
        environment_.calendar);
    // Learning changes come from whichever thread recorded them; the panes hear of them on the
    // main thread, and not at all once the root is gone.
    learning_->setChangeHandler([&queue, this, alive = std::weak_ptr<int>(alive_)] {
        // The token is tested inside the job, not in the handler, because the root may go away
        // between posting and running. The test does not keep the root alive, so it holds only if
        // the root is destroyed on the main thread as well.
        queue.post([this, alive] {
            if (alive.lock())
                learningChanges_.send();
        });
    });

    tabs_ = std::make_unique<TabDirectory>(tabProviders(environment_.scriptInterpreter), *settings_,
                                           queue);
    // Dereferences adapters_, settings_, learning_ and tabs_, so it cannot move above any of them;
    // start in turn needs the coordinator and takeover controller made here.
    makeCoordinator();
    start();
}

// Defaulted here rather than in the class because destroying adapters_ needs the complete Adapters
// type, which is defined in this file.
CompositionRoot::~CompositionRoot() = default;

std::unique_ptr<CompositionRoot::Adapters>
CompositionRoot::systemAdapters(WindowOutlining& outliner) {
    return std::make_unique<Adapters>(environment_, outliner);
}

// Never returns null. A team-signed build takes the environment's own updater if it offers one,
// otherwise the framework service; an unsigned build, or a factory that returned null, ends up
// with the stub.
std::unique_ptr<palem::UpdaterService> CompositionRoot::makeUpdater() {
    std::unique_ptr<palem::UpdaterService> updater;
    if (isTeamSigned_ && environment_.teamUpdater)
        updater = environment_.teamUpdater();
    else if (isTeamSigned_)
        updater = std::make_unique<palem::FrameworkUpdaterService>(
            updaterConfiguration(), environment_.defaults,
            environment_.updateController ? environment_.updateController : updateEngine());
    if (!updater)
        updater = std::make_unique<palem::StubUpdaterService>();
    return updater;
}

const palem::UpdaterConfiguration& CompositionRoot::updaterConfiguration() const {
    return environment_.updaterConfiguration ? *environment_.updaterConfiguration
                                             : ferrowUpdaterConfiguration();
}

// Returns a factory and builds no engine yet. The factory carries a copy of engineEnvironment, but
// that copy points at the main queue and the defaults, and the factory also uses this root, so all
// three must still exist when it is called.
palem::UpdateControllerFactory CompositionRoot::updateEngine() {
    // A random phase group and the real clock.
    palem::engine::UpdateEngineEnvironment engineEnvironment;
    engineEnvironment.mainQueue = &environment_.mainQueue;
    engineEnvironment.defaults = &environment_.defaults;
    engineEnvironment.dataDirectory = environment_.dataDirectory;
    engineEnvironment.executablePath = environment_.executablePath;
    engineEnvironment.certificateAuthorities = environment_.updateCertificateAuthorities;
    return [this, engineEnvironment, presenter = environment_.updateCheckPresenter](
               std::shared_ptr<palem::UpdateDelegateBridge> bridge)
               -> std::unique_ptr<palem::UpdateControlling> {
        auto adapter = std::make_unique<palem::UpdateControllerAdapter>(
            updaterConfiguration(), engineEnvironment, std::move(bridge), presenter);
        // A second, non-owning pointer for installPendingUpdate, taken before the return hands
        // ownership to the caller. It must not be used once the caller has destroyed the adapter.
        updateAdapter_ = adapter.get();
        return adapter;
    };
}

void CompositionRoot::installPendingUpdate() {
    // Null unless the factory from updateEngine has run, so with the stub, a team updater or a
    // supplied controller this method does nothing.
    if (!updateAdapter_)
        return;
    std::string error;
    using Outcome = palem::engine::UpdateEngine::InstallOutcome;
    // The call receives error to write into; the text is read only when the outcome is a failure.
    switch (updateAdapter_->engine().installPendingUpdate(error)) {
    case Outcome::nothingPending:
        break;
    case Outcome::installed:
        log_.info("installed the waiting update");
        break;
    case Outcome::failed:
        log_.error("the waiting update was not installed: " + error);
        break;
    }
}

void CompositionRoot::makeCoordinator() {
    auto& queue = environment_.mainQueue;
    // Kept in a local so that its two runners can be moved out separately below.
    auto runners = WindowRegistry::defaultRunners(queue);
    // The brief-visit length is passed as a function that looks it up in the current settings, not
    // as a number, so a later change can take effect without rebuilding the registry.
    registry_ = std::make_unique<WindowRegistry>(
        adapters_->listing, adapters_->reading, adapters_->events, dates_,
        [&settings = *settings_] { return settings.current().briefVisitSeconds; },
        std::move(runners.background), std::move(runners.later));
    // Gets the same triggers and secure input objects as the coordinator below, so both work on
    // one shared state.
    takeover_ = std::make_unique<TakeoverController>(adapters_->native, adapters_->guardian,
                                                     adapters_->triggers, adapters_->permissions,
                                                     adapters_->secureInput, *settings_, queue);

    auto& tabs = *tabs_;
    // The closures refer to the directory itself, not to the tabs_ pointer. Replacing tabs_ later
    // would leave them dangling, so the directory has to stay in place for as long as the
    // coordinator can call them.
    SwitcherCoordinator::TabSource tabSource{
        .tabs = [&tabs](const std::string& bundleID) { return tabs.tabs(bundleID); },
        .all = [&tabs] { return tabs.allTabs(); },
        .activate = [&tabs](const TabKey& key) { tabs.activate(key); },
        .refresh = [&tabs](const std::string& bundleID,
                           ProcessID pid) { tabs.refresh(bundleID, pid); },
        .forget = [&tabs](const std::optional<std::string>& bundleID) { tabs.forget(bundleID); },
    };
    // Given by position, not by name, so a change to the order of the fields in Dependencies must
    // be repeated here.
    coordinator_ = std::make_unique<SwitcherCoordinator>(SwitcherCoordinator::Dependencies{
        *registry_, *learning_, *takeover_, adapters_->triggers, adapters_->keys,
        adapters_->focusing, adapters_->acting, adapters_->outliner, adapters_->secureInput,
        adapters_->displayAccessibility, adapters_->pointer, *settings_, std::move(tabSource),
        queue, environment_.systemMajorVersion});
}

void CompositionRoot::start() {
    coordinator_->start();
    // Store changes come on the changing thread; the services hear of them on the main thread.
    auto& queue = environment_.mainQueue;
    // The settings passed in are ignored, since the job runs later and may find newer ones;
    // takeover_ was built with a reference to settings_. Each change posts a job of its own, so
    // three quick changes refresh the services three times.
    settingsWatch_ = settings_->publisher().sinkDroppingFirst(
        [&queue, this, alive = std::weak_ptr<int>(alive_)](const FerrowSettings&) {
            queue.post([this, alive] {
                // Once the root is gone, a job still waiting in the queue ends here, before it
                // reaches the members below.
                if (!alive.lock())
                    return;
                takeover_->refresh();
                coordinator_->readWindowsAgainIfAccessibilityArrived();
                tabs_->forget(std::nullopt);
            });
        });
    // An unsigned build's in-memory updater is never started and its events never read.
    if (isTeamSigned_) {
        updater_->start();
        logUpdaterEvents();
    }
}

void CompositionRoot::logUpdaterEvents() {
    auto& queue = environment_.mainQueue;
    // The wake handler gets only a weak pointer to the stream. A shared one would make the stream
    // own a handler that owns the stream, and neither would ever be freed.
    auto stream = updater_->events();
    // The stream wakes on the reporting thread; the lines are written on the main thread, in the
    // order the service reported them.
    stream->setWakeHandler([&queue, this, alive = std::weak_ptr<int>(alive_),
                            weakStream = std::weak_ptr<palem::UpdaterEventStream>(stream)] {
        queue.post([this, alive, weakStream] {
            // Both have to be alive: the stream to be read, and the root because log_ belongs to
            // it.
            auto stream = weakStream.lock();
            if (!alive.lock() || !stream)
                return;
            // One job may write several lines, as take() hands back a sequence of events.
            for (const auto& event : stream->take())
                log_.info(palem::describe(event));
        });
    });
}

// Like the accessors below, returns a reference into adapters_, which is filled once in the
// constructor. It is valid from then until the root is destroyed, and callers must not keep it
// longer.
CarbonTriggerSource& CompositionRoot::triggers() {
    return adapters_->triggers;
}
SystemPermissions& CompositionRoot::permissions() {
    return adapters_->permissions;
}
SystemSecureInput& CompositionRoot::secureInput() {
    return adapters_->secureInput;
}
const SystemDisplayAccessibility& CompositionRoot::displayAccessibility() const {
    return adapters_->displayAccessibility;
}
} // namespace ferrow
