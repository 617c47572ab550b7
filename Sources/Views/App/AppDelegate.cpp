/*
 * Starts the application's parts in dependency order, keeps the status icon and appearance in step
 * with state, and shuts the core down once. Launching builds the composition root, then the
 * router, the switcher, the menu commands and the status item; only then does it subscribe to
 * changes and act on the launch arguments. Takeover changes and the icon setting lead to a status
 * refresh posted to the main queue, while appearance changes are applied directly. Callbacks that
 * may outlive this object hold a weak reference to alive_ and check it before touching any member.
 */
#include "Views/App/AppDelegate.h"

#include "Engine/Learning/LearningService.h"
#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Engine/Windows/WindowRegistry.h"
#include "Helpers/StatusMenu/StatusMenuCommands.h"
#include "Helpers/System/AppListProvider.h"
#include "Helpers/System/CarbonTriggerSource.h"
#include "Helpers/System/SystemPermissions.h"
#include "Helpers/System/SystemSecureInput.h"
#include "Models/EnumStrings.h"
#include "Models/SwitcherConfig.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Store/SettingsStore.h"
#include "Views/MenuBar/StatusItemController.h"
#include "Views/MenuBar/StatusMenuBuilder.h"
#include "Views/MenuBar/SystemTrayIcon.h"
#include "Views/Shared/AppRouter.h"
#include "Views/Switcher/SwitcherController.h"
#include "Views/Switcher/SwitcherView.h"
#include "Views/Updater/UpdateCheckDialog.h"

#include <QGuiApplication>
#include <QScreen>

namespace ferrow {

namespace {

// The system case leaves the switch and shares the final return, so a value outside the
// enumerators also follows the system.
palem::AppearanceMode appearance(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::light:
        return palem::AppearanceMode::light;
    case AppearanceMode::dark:
        return palem::AppearanceMode::dark;
    case AppearanceMode::system:
        break;
    }
    return palem::AppearanceMode::system;
}

} // namespace

AppDelegate::AppDelegate(CompositionRoot::Environment environment, Options options)
    : environment_(std::move(environment)), options_(std::move(options)),
      arguments_(options_.arguments ? *options_.arguments : LaunchArguments::current()) {}

AppDelegate::~AppDelegate() {
    // The subscriptions and the panel go before the services they watch.
    cancellables_.clear();
    // The controller was built with a reference to the model, so it has to go first.
    switcherController_.reset();
    switcherModel_.reset();
}

void AppDelegate::applicationDidFinishLaunching() {
    // The display faces are registered by the design library on first use.
    if (!environment_.updateCheckPresenter)
        environment_.updateCheckPresenter = std::make_shared<UpdateCheckDialogPresenter>();
    // The environment is moved away here, so from now on it is reached through root_ and no longer
    // through environment_.
    root_ = std::make_unique<CompositionRoot>(std::move(environment_));
    router_ = options_.makeRouter ? options_.makeRouter(*this) : makeAppRouter();

    // Needs router_ to be set already, because the view model takes its own copy of that pointer.
    buildSwitcher();

    auto& root = *root_;
    // The commands keep references to services inside root_ and to the router, so they must not be
    // used once either is gone.
    commands_ = std::make_unique<StatusMenuCommands>(StatusMenuCommands::Dependencies{
        root.settings(), root.takeover(), root.permissions(), root.secureInput(), *router_,
        root.environment().mainQueue,
        [&coordinator = root.coordinator()] { coordinator.showSwitcher(); },
        [this] {
            if (options_.terminate)
                options_.terminate();
        },
        root.environment().systemSwitcherByHand});
    // A supplied tray is moved out of the options, which leaves none for a second launch.
    auto tray = options_.tray ? std::move(options_.tray) : std::make_unique<SystemTrayIcon>();
    statusItem_ = std::make_unique<StatusItemController>(
        std::move(tray), [] {},
        [this, alive = std::weak_ptr<int>(alive_)]() -> std::unique_ptr<QMenu> {
            // The menu is requested later, possibly after this object is gone; an empty menu is
            // then returned, since the caller expects one to show.
            if (!alive.lock())
                return std::make_unique<QMenu>();
            return makeStatusMenu();
        });
    // Sets the first icon and visibility directly, without waiting for the queue. Observing comes
    // before the launch handling because its settings subscription applies the stored appearance
    // at once, so that a window opened by the launch is already drawn in it.
    refreshStatusIcon();
    observe();
    handleLaunch();
}

// Gives the router callbacks in place of the delegate itself. Those that call back into this
// object check alive_ first; the session ones capture a reference into root_ and rely on it
// staying alive.
std::shared_ptr<AppRouting> AppDelegate::makeAppRouter() {
    auto& root = *root_;
    auto& session = root.coordinator().session();
    auto* outliner = root.environment().outliner;
    return std::make_shared<AppRouter>(AppRouterEnvironment{
        .settings = root.settings(),
        .permissions = root.permissions(),
        .loginItem = root.loginItem(),
        .mainQueue = root.environment().mainQueue,
        .setRecordingShortcut =
            [this, alive = std::weak_ptr<int>(alive_)](bool recording) {
                if (alive.lock())
                    setRecordingShortcut(recording);
            },
        .isSessionActive = [&session] { return session.state() != SwitchSession::State::idle; },
        .endSession = [&session] { session.cancel(); },
        .hideGlow =
            [outliner] {
                if (outliner)
                    outliner->hide();
            },
        .onboardingFinished =
            [this, alive = std::weak_ptr<int>(alive_)] {
                if (alive.lock())
                    onboardingFinished();
            },
        .appList = root.appList(),
        .learning = root.learning(),
        .learningChanges = &root.learningChanges()});
}

// While a recorder is active the takeover registers no shortcuts; re-evaluate only on a change.
void AppDelegate::setRecordingShortcut(bool recording) {
    auto& takeover = root_->takeover();
    if (takeover.isRecordingShortcut() == recording)
        return;
    takeover.setRecordingShortcut(recording);
    takeover.refresh();
}

void AppDelegate::buildSwitcher() {
    auto& root = *root_;
    auto& learning = root.learning();
    auto& registry = root.registry();
    switcherModel_ = std::make_unique<SwitcherViewModel>(SwitcherViewModel::Dependencies{
        .session = root.coordinator().session(),
        .settings = root.settings(),
        .thumbnails = root.thumbnails(),
        .permissions = root.permissions(),
        .isResting = [&learning] { return learning.isResting(); },
        .liveWindows =
            [&registry] {
                // The result always holds a set: with no windows in the registry it is an empty
                // set, not an absent one.
                std::unordered_set<WindowNumber> windows;
                for (const auto& window : registry.windows())
                    windows.insert(window.id);
                return std::optional(std::move(windows));
            },
        .probability = [&learning](const AppPair& pair) -> std::optional<double> {
            // Searches the suggestions for the app being left. If they are B at 0.6 and C at 0.3,
            // the pair A to C gives 0.3, and A to D gives nothing, which keeps "not suggested"
            // apart from a probability of zero.
            for (const auto& suggestion : learning.suggestions(pair.from)) {
                if (suggestion.bundleID == pair.to)
                    return suggestion.probability;
            }
            return std::nullopt;
        },
        .block = [&learning](const AppPair& pair) { learning.block(pair); },
        .router = router_,
        .backingScale =
            [] {
                // Asked on each call, so a changed primary screen is noticed; with no screen at
                // all the scale is taken as 2.
                const auto* screen = QGuiApplication::primaryScreen();
                return screen ? screen->devicePixelRatio() : 2.0;
            },
    });
    switcherController_ = std::make_unique<SwitcherController>(SwitcherController::Dependencies{
        .model = *switcherModel_,
        .mainQueue = root.environment().mainQueue,
        .makeContent = [](SwitcherViewModel& model) -> std::unique_ptr<QWidget> {
            return std::make_unique<SwitcherView>(model);
        }});
}

void AppDelegate::observe() {
    auto& root = *root_;
    auto& queue = root.environment().mainQueue;
    const std::weak_ptr<int> alive = alive_;
    auto refreshLater = [this, &queue, alive] {
        queue.post([this, alive] {
            if (alive.lock())
                refreshStatusIcon();
        });
    };

    // The takeover announces before it assigns: its new state is read on the next turn, and an
    // unchanged one is dropped.
    auto& takeover = root.takeover();
    // Shared by all posted checks. If three announcements come in one turn, three checks are
    // queued: the first sees the new state, records it and refreshes, and the other two find it
    // equal and stop.
    auto lastState = std::make_shared<TakeoverController::State>(takeover.state());
    cancellables_.push_back(
        takeover.objectWillChange.sink([&queue, &takeover, lastState, alive, this] {
            // The weak reference is tested before the takeover is touched, because the takeover
            // may be gone too by the time this runs.
            queue.post([&takeover, lastState, alive, this] {
                if (!alive.lock() || takeover.state() == *lastState)
                    return;
                *lastState = takeover.state();
                refreshStatusIcon();
            });
        }));
    refreshLater();

    // The subscription delivers the current settings at once. Both remembered values start empty
    // and so differ from any real one, which makes that first delivery apply the appearance and
    // queue a refresh; later ones act only on the field that changed.
    cancellables_.push_back(root.settings().publisher().sink(
        [refreshLater, lastIcon = std::optional<bool>(),
         lastAppearance = std::optional<AppearanceMode>()](const FerrowSettings& settings) mutable {
            if (lastIcon != settings.showMenuBarIcon) {
                lastIcon = settings.showMenuBarIcon;
                refreshLater();
            }
            // At once, so that a window opened by the same change is already drawn right.
            if (lastAppearance != settings.appearance) {
                lastAppearance = settings.appearance;
                apply(settings.appearance);
            }
        }));
}

void AppDelegate::apply(AppearanceMode mode) {
    // Without a current appearance service the mode is dropped here.
    if (auto* service = palem::Appearance::current())
        service->setMode(appearance(mode));
}

// Takes at most one action, in fixed order: onboarding, then settings, then the switcher.
// Arguments asking for both settings and the switcher therefore open only the settings.
void AppDelegate::handleLaunch() {
    auto& root = *root_;
    if (!root.settings().current().hasCompletedOnboarding) {
        // A first run honours no other option.
        router_->openOnboarding();
        return;
    }
    if (arguments_.opensSettings()) {
        // Stays empty when no section is named, and the router is then asked for settings without
        // a particular one.
        std::optional<SettingsSection> section;
        if (auto name = arguments_.value("--settings-section"))
            section = fromRawValue<SettingsSection>(*name);
        router_->openSettings(section);
        return;
    }
    if (arguments_.opensSwitcher()) {
        // Goes through the handler that a hot key press would call, so the switcher opens along
        // the same path; if no handler is set, nothing happens.
        if (const auto& trigger = root.triggers().onTrigger())
            trigger(SwitcherConfig::allWindowsID());
    }
}

// Access granted during onboarding takes effect at once: the shortcuts are registered and every
// window is read, without a relaunch.
void AppDelegate::onboardingFinished() {
    if (!root_)
        return;
    root_->takeover().refresh();
    root_->coordinator().readWindowsAgainIfAccessibilityArrived();
}

void AppDelegate::applicationWillTerminate() {
    // The exchange marks the stop as done on the first call that finds a root, so a repeated call
    // neither stops the coordinator nor installs again. A call before launching leaves the mark
    // unset.
    if (!root_ || std::exchange(stopped_, true))
        return;
    root_->coordinator().stop();
    // Nothing of the core runs any more, so the install folder may be swapped.
    root_->installPendingUpdate();
}

// Answers false on every path, as the wanted window is opened right here. Before launching has
// built the root there is no router to ask, so nothing opens.
bool AppDelegate::applicationShouldHandleReopen() {
    if (!root_)
        return false;
    if (root_->settings().current().hasCompletedOnboarding)
        router_->openSettings(std::nullopt);
    else
        router_->openOnboarding();
    return false;
}

// Reads both the takeover state and the settings afresh, so one refresh serves either kind of
// change and a late one still shows the latest values.
void AppDelegate::refreshStatusIcon() {
    if (!statusItem_ || !root_)
        return;
    statusItem_->update(StatusMenuCommands::iconState(root_->takeover().state()));
    statusItem_->statusItem().setVisible(root_->settings().current().showMenuBarIcon);
}

// Built anew for each request, with the input gathered at that moment, so the entries match the
// current state.
std::unique_ptr<QMenu> AppDelegate::makeStatusMenu() {
    return StatusMenuBuilder::menu(StatusMenuModel(commands_->input()),
                                   [this](QAction& chosen) { menuCommand(chosen); });
}

// The flag decides, not the value: toInt also gives 0 for data that is no number, and such an
// entry must not run command 0.
void AppDelegate::menuCommand(const QAction& chosen) {
    bool isNumber = false;
    const int tag = chosen.data().toInt(&isNumber);
    if (isNumber)
        commands_->perform(tag);
}

} // namespace ferrow
