#pragma once

#include "Foundation/Log.h"
#include "Foundation/MainQueue.h"
#include "Protocols/AppRouting.h"
#include "Protocols/SystemStateReading.h"
#include "Views/Settings/SettingsWindow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferrow {

class AppListing;
class LearningService;
class OnboardingWindow;
class SettingsStore;

// What the router needs of the rest of the application, as small parts so that it can be built
// without the whole root.
struct AppRouterEnvironment {
    SettingsStore& settings;
    PermissionChecking& permissions;
    palem::LoginItemManaging& loginItem;
    platform::MainQueue& mainQueue;
    // Whether a shortcut recorder in the settings is recording, for the takeover.
    std::function<void(bool)> setRecordingShortcut;
    // Whether a switch session is in any state but idle.
    std::function<bool()> isSessionActive;
    // Ends the running session; then `hideGlow` takes the outline down, as a cancel does.
    std::function<void()> endSession;
    std::function<void()> hideGlow;
    // Runs after onboarding has finished and its window is gone.
    std::function<void()> onboardingFinished;
    // The installed apps, for the settings' app lists and pickers.
    const AppListing& appList;
    // The learning service, and its learned-data change signal on the main thread (the Rules and
    // Learning panes' refresh).
    LearningService& learning;
    platform::PassthroughSubject<void>* learningChanges = nullptr;
};

// Owns the settings and onboarding windows and opens them on request; closing one only hides it
// and never quits. Made as a shared object: the onboarding model holds it weakly.
class AppRouter final : public AppRouting, public std::enable_shared_from_this<AppRouter> {
public:
    explicit AppRouter(AppRouterEnvironment environment);
    ~AppRouter() override;
    AppRouter(const AppRouter&) = delete;
    AppRouter& operator=(const AppRouter&) = delete;

    void openSettings(std::optional<SettingsSection> section) override;
    void openOnboarding() override;
    void openScreenRecordingSettings() override;
    void openAccessibilitySettings() override;
    void openAutomationSettings() override;
    void editRule(std::optional<AppRule> rule) override;

    // Closes and drops the onboarding window, then tells the application.
    void finishOnboarding();
    // The onboarding window's root, while there is one.
    OnboardingWindow* onboardingView() const;
    // The settings window's root, while there is one.
    SettingsWindow* settingsView() const;

    QWidget* settingsWindow() const { return settingsWindow_; }
    QWidget* onboardingWindow() const { return onboardingWindow_; }

private:
    void endRunningSession();
    void openSystemSettings(const std::string& link);

    AppRouterEnvironment environment_;
    platform::Log log_{"com.ferrow.app", "Routing"};
    QPointer<QWidget> settingsWindow_;
    QPointer<QWidget> onboardingWindow_;
    std::optional<SettingsWindow::RuleRequest> ruleRequest_;
    // Delayed work holds this weakly and does nothing once the router is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferrow
