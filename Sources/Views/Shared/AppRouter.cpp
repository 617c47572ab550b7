/*
 * Opens the settings and onboarding windows, raising one that is still visible and otherwise
 * building it anew. Each is a bare outer window whose layout holds the real view, which
 * settingsView and onboardingView find again as a child. openSettings first ends a running switch
 * session, then takes any request that editRule left in ruleRequest_. The QPointers turn null if a
 * window is deleted elsewhere, so they are tested before use.
 */
#include "Views/Shared/AppRouter.h"

#include "Engine/Onboarding/OnboardingViewModel.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "Views/App/EditMenu.h"
#include "Views/Onboarding/OnboardingWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <chrono>

namespace ferrow {

namespace {

constexpr auto screenRecordingPaneDelay = std::chrono::milliseconds(1500);

const std::string accessibilityLink =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
const std::string screenRecordingLink =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
const std::string automationLink =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";

// A fixed-size top-level window, centred on the primary screen. Closing hides it and leaves the
// application running, as the menu-bar item is its only lasting presence.
QWidget* makeWindow(const char* name, const QString& title, QSize size, Qt::WindowFlags buttons) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | buttons);
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setFixedSize(size);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    window->setLayout(layout);
    EditMenu::install(*window);
    // Without a screen the window keeps its default position. Otherwise it is centred in the area
    // that panels leave free: a 540 by 500 window in 1920 by 1040 at the origin lands at 690, 270.
    if (auto* screen = QGuiApplication::primaryScreen()) {
        auto frame = QRect(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

void bringToFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

// Closing a window from inside its own event handling must not delete it under Qt's feet.
void discard(QPointer<QWidget>& window) {
    if (!window)
        return;
    window->close();
    // The window is hidden at once but deleted from the event loop. Clearing the pointer now lets
    // the caller store a new window in it straight away.
    window->deleteLater();
    window.clear();
}

} // namespace

AppRouter::AppRouter(AppRouterEnvironment environment) : environment_(std::move(environment)) {}

AppRouter::~AppRouter() {
    // The windows have no parent, so the router must delete them. It does so at once, not through
    // the event loop, because the settings view was given this router and must not outlive it.
    // Deleting null is harmless.
    delete settingsWindow_.data();
    delete onboardingWindow_.data();
}

void AppRouter::openSettings(std::optional<SettingsSection> section) {
    endRunningSession();
    // The request is taken out as it is read, so it serves one opening and a later plain
    // openSettings does not start the rule again.
    auto request = std::exchange(ruleRequest_, std::nullopt);
    // The existing window is reused only when it is visible and the caller asked for nothing
    // particular. A closed one still exists but is hidden, so it is discarded and rebuilt, as is a
    // visible one when a section or rule is given.
    if (settingsWindow_ && settingsWindow_->isVisible() && !section && !request) {
        bringToFront(*settingsWindow_);
        return;
    }
    discard(settingsWindow_);

    const auto shown =
        request ? SettingsSection::rules : section.value_or(SettingsSection::general);
    settingsWindow_ = makeWindow(
        "settings", QStringLiteral("Ferrow Settings"),
        QSize(palem::PalemSettingsShell::shellWidth, palem::PalemSettingsShell::shellHeight),
        Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Adding the view to the layout makes the window its parent, so the view is deleted with the
    // window and settingsView can find it.
    settingsWindow_->layout()->addWidget(new SettingsWindow(
        SettingsDependencies{.settings = environment_.settings,
                             .permissions = environment_.permissions,
                             .loginItem = environment_.loginItem,
                             .router = *this,
                             .setRecordingShortcut = environment_.setRecordingShortcut,
                             .appList = environment_.appList,
                             .mainQueue = environment_.mainQueue,
                             .learning = environment_.learning,
                             .learningChanges = environment_.learningChanges},
        shown, std::move(request)));
    bringToFront(*settingsWindow_);
}

void AppRouter::openOnboarding() {
    if (onboardingWindow_ && onboardingWindow_->isVisible()) {
        bringToFront(*onboardingWindow_);
        return;
    }
    discard(onboardingWindow_);
    // The finish handler holds the router weakly: it does nothing once the router is gone.
    std::weak_ptr<AppRouter> router = weak_from_this();
    // weak_from_this is empty unless a shared_ptr owns the router, and finishing would then do
    // nothing.
    auto model = std::make_unique<OnboardingViewModel>(OnboardingViewModel::Dependencies{
        .settings = environment_.settings,
        .permissions = environment_.permissions,
        .router = router,
        .mainQueue = environment_.mainQueue,
        .onFinish =
            [router] {
                // The locked pointer also keeps the router alive until finishOnboarding returns,
                // even if the application's callback lets go of it.
                if (auto self = router.lock())
                    self->finishOnboarding();
            },
    });
    onboardingWindow_ = makeWindow("onboarding", QStringLiteral("Welcome to Ferrow"),
                                   QSize(540, 500), Qt::WindowCloseButtonHint);
    onboardingWindow_->layout()->addWidget(new OnboardingWindow(std::move(model)));
    bringToFront(*onboardingWindow_);
}

SettingsWindow* AppRouter::settingsView() const {
    return settingsWindow_ ? settingsWindow_->findChild<SettingsWindow*>() : nullptr;
}

OnboardingWindow* AppRouter::onboardingView() const {
    return onboardingWindow_ ? onboardingWindow_->findChild<OnboardingWindow*>() : nullptr;
}

void AppRouter::finishOnboarding() {
    // Discarding comes first, so the callback already sees no onboarding window and may open
    // another. The deferred deletion lets the view that reported the finish return from its own
    // handler.
    discard(onboardingWindow_);
    if (environment_.onboardingFinished)
        environment_.onboardingFinished();
}

void AppRouter::openScreenRecordingSettings() {
    environment_.permissions.requestScreenRecording();
    // The lambda holds a raw this, so the alive_ check must come before any use of a member.
    environment_.mainQueue.postAfter(screenRecordingPaneDelay,
                                     [this, alive = std::weak_ptr<bool>(alive_)] {
                                         if (alive.lock())
                                             openSystemSettings(screenRecordingLink);
                                     });
}

void AppRouter::openAccessibilitySettings() {
    environment_.permissions.requestAccessibility();
    openSystemSettings(accessibilityLink);
}

void AppRouter::openAutomationSettings() {
    openSystemSettings(automationLink);
}

void AppRouter::editRule(std::optional<AppRule> rule) {
    // The request must be stored before openSettings runs. A call without a rule still stores one,
    // with an empty rule inside, so even a visible settings window is rebuilt.
    ruleRequest_ = SettingsWindow::RuleRequest{std::move(rule)};
    openSettings(SettingsSection::rules);
}

void AppRouter::endRunningSession() {
    // A missing isSessionActive counts as no session, so neither callback runs.
    if (!environment_.isSessionActive || !environment_.isSessionActive())
        return;
    if (environment_.endSession)
        environment_.endSession();
    if (environment_.hideGlow)
        environment_.hideGlow();
}

// These panes belong to another desktop; here there is nothing to open, so say so once.
void AppRouter::openSystemSettings(const std::string& link) {
    log_.info("No privacy settings pane to open on this system for " + link);
}

} // namespace ferrow
