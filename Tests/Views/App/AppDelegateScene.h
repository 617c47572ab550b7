#pragma once

// The application as the delegate assembles it over the simulated desktop, with a router and a
// tray that record what they are asked.
#include "Views/App/AppDelegate.h"

#include "Bundles/FileSystemBundles.h"
#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Foundation/UserDefaults.h"
#include "Models/EnumStrings.h"
#include "Process/SystemProcesses.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/SimulatedDesktopHarness.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ferrow::testing {

inline platform::simulated::Scene appScene() {
    return platform::simulated::SceneBuilder()
        .display("Main", {0, 0, 1440, 900})
        .app(501, "com.apple.mail", "Mail")
        .window("Inbox", {40, 60, 900, 700})
        .app(502, "com.apple.Notes", "Notes")
        .window("Shopping", {80, 90, 700, 500})
        .app(503, "org.example.Draft", "Draft")
        .window("Letter", {120, 120, 600, 400})
        .frontmost(501)
        .build();
}

// Records every request, as text.
class RecordingRouter final : public AppRouting {
public:
    void openSettings(std::optional<SettingsSection> section) override {
        calls.push_back("settings:" +
                        (section ? std::string(rawValue(*section)) : std::string("none")));
    }
    void openOnboarding() override { calls.emplace_back("onboarding"); }
    void openScreenRecordingSettings() override { calls.emplace_back("screenRecording"); }
    void openAccessibilitySettings() override { calls.emplace_back("accessibility"); }
    void openAutomationSettings() override { calls.emplace_back("automation"); }
    void editRule(std::optional<AppRule>) override { calls.emplace_back("rule"); }

    std::vector<std::string> calls;
};

class RecordingTray final : public StatusTray {
public:
    bool isAvailable() const override { return false; }
    void setIdentifier(const QString&) override {}
    void setIcon(const QIcon&) override { ++icons; }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setVisible(bool value) override { visible = value; }
    bool isVisible() const override { return visible; }
    void setClickHandler(std::function<void()>) override {}
    void popUp(QMenu&) override {}

    int icons = 0;
    QString toolTip;
    bool visible = true;
};

class AppDelegateScene : public ::testing::Test {
protected:
    ~AppDelegateScene() override {
        if (delegate)
            delegate->applicationWillTerminate();
        delegate.reset();
    }

    void storeOnboarded(bool onboarded) {
        SettingsStore store(*defaults);
        store.update(
            [&](FerrowSettings& settings) { settings.hasCompletedOnboarding = onboarded; });
    }

    void launch(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), "ferrow");
        auto services = harness.desktop.services();
        auto tray = std::make_unique<RecordingTray>();
        this->tray = tray.get();
        delegate = std::make_unique<AppDelegate>(
            CompositionRoot::Environment{.desktop = services,
                                         .bundles = installedBundles ? *installedBundles : bundles,
                                         .processes = processes,
                                         .defaults = *defaults,
                                         .mainQueue = harness.queue,
                                         .dataDirectory = directory / "data",
                                         .dateProvider = &dates,
                                         .calendar = platform::Calendar("UTC"),
                                         .scriptInterpreter = (directory / "none").string(),
                                         .systemMajorVersion = 14,
                                         .ownPID = 99,
                                         .teamSigned = teamUpdater != nullptr,
                                         .teamUpdater = teamUpdater},
            AppDelegate::Options{
                .tray = std::move(tray),
                .makeRouter = usesOwnRouting ? AppDelegate::Options{}.makeRouter
                                             : [this](AppDelegate&) { return router; },
                .terminate = [this] { ++terminations; },
                .arguments = LaunchArguments(std::move(arguments)),
                .openURL = [this](const std::string& url) { openedURLs.push_back(url); }});
        delegate->applicationDidFinishLaunching();
    }

    void settle() { harness.settle(); }
    // One turn of both loops: the main queue's jobs, then Qt's queued refreshes and paints.
    void turn() {
        for (int pass = 0; pass < 3; ++pass) {
            settle();
            QCoreApplication::processEvents();
        }
    }
    // What reaches the desktop through the registry's own threads, or the installed-app scan on
    // its queue: the loops run until it has, within a generous real-time limit.
    bool eventually(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    SettingsStore& settings() { return delegate->root()->settings(); }
    SwitchSession& session() { return delegate->root()->coordinator().session(); }

    TemporaryDirectory directory;
    SimulatedDesktopHarness harness{appScene()};
    TestDateProvider dates{Date::fromSecondsSince1970(1'700'000'000)};
    // In memory unless a test puts a file domain here before launching.
    std::unique_ptr<platform::UserDefaults> defaults =
        std::make_unique<platform::InMemoryUserDefaults>();
    platform::bundles::FileSystemBundles bundles;
    // Set before launching: where the installed apps are listed from instead of `bundles`.
    const platform::bundles::Bundles* installedBundles = nullptr;
    platform::process::SystemProcesses processes{directory / "no-guard"};
    std::shared_ptr<RecordingRouter> router = std::make_shared<RecordingRouter>();
    // Set before launching: the application's own routing and windows instead of the recorder.
    bool usesOwnRouting = false;
    // Set before launching: a team-signed build, with this updater.
    std::function<std::unique_ptr<palem::UpdaterService>()> teamUpdater;
    RecordingTray* tray = nullptr;
    int terminations = 0;
    // Every address handed to the desktop, in order: tests never open a browser.
    std::vector<std::string> openedURLs;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace ferrow::testing
