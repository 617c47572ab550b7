#pragma once

#include "Engine/Highlight/HighlightPlanner.h"
#include "Engine/Learning/LearningService.h"
#include "Engine/Order/LaneInput.h"
#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Engine/Windows/WindowRegistry.h"
#include "Foundation/Subject.h"
#include "Models/RunningApp.h"
#include "Models/SwitcherConfig.h"
#include "Models/TabInfo.h"
#include "Protocols/SessionKeySource.h"
#include "Protocols/SettingsReading.h"
#include "Protocols/SystemStateReading.h"
#include "Protocols/TriggerSource.h"
#include "Protocols/WindowActing.h"
#include "Protocols/WindowFocusing.h"
#include "Protocols/WindowOutlining.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow {

// Wires the switcher core together: answers the shortcuts, fills the session's environment from
// the registry, the lane planner, the learning service and the tabs, keeps the takeover current
// and the front app's tabs fresh. Main thread only.
class SwitcherCoordinator {
public:
    // Callbacks into the tab directory, each made on the main thread.
    struct TabSource {
        // The app's cached tabs, most recently active first.
        std::function<std::vector<TabInfo>(const std::string& bundleID)> tabs;
        std::function<std::vector<TabInfo>()> all;
        std::function<void(const TabKey&)> activate;
        std::function<void(const std::string& bundleID, ProcessID pid)> refresh;
        // Drops the app's cached tabs and anything waiting for it.
        std::function<void(const std::optional<std::string>& bundleID)> forget;
    };

    // Everything must outlive the coordinator.
    struct Dependencies {
        WindowRegistry& registry;
        LearningService& learning;
        TakeoverController& takeover;
        TriggerSource& triggers;
        SessionKeySource& keys;
        WindowFocusing& focusing;
        WindowActing& acting;
        WindowOutlining& outliner;
        const SecureInputChecking& secureInput;
        const DisplayAccessibilityReading& displayAccessibility;
        const PointerLocating& pointer;
        const SettingsReading& settings;
        TabSource tabs;
        // Its clock paces every wait.
        platform::MainQueue& clock;
        int systemMajorVersion = 0;
    };

    explicit SwitcherCoordinator(Dependencies dependencies);
    SwitcherCoordinator(const SwitcherCoordinator&) = delete;
    SwitcherCoordinator& operator=(const SwitcherCoordinator&) = delete;
    ~SwitcherCoordinator();

    void start();
    void stop();
    // The menu's command: the all-windows switcher as a sticky session.
    void showSwitcher();
    void readWindowsAgainIfAccessibilityArrived();
    LaneInput input(const SwitcherConfig& switcher) const;

    SwitchSession& session() { return *session_; }
    const SwitchSession& session() const { return *session_; }
    TakeoverController& takeover() { return takeover_; }

private:
    struct FrontKey {
        ProcessID pid = 0;
        std::string title;
        friend bool operator==(const FrontKey&, const FrontKey&) = default;
    };
    using Token = std::shared_ptr<SwitcherCoordinator*>;

    SessionEnvironment environment();
    SwitcherLayout search(const std::string& query, const SwitcherConfig& switcher) const;
    void switchTo(const SwitcherItem& item);
    bool isInFront(const SwitcherItem& item) const;
    void perform(WindowAction action, const SwitcherItem& item);
    void selectionChanged(const std::optional<SwitcherItem>& item);
    void switched(const SwitchOutcome& outcome);
    void triggered(const platform::UUID& switcherID);
    void refreshTabsIfNeeded();
    void forgetTabsOfAppsThatQuit();
    // Shows the outline planned for a listed window; answers whether one was shown.
    bool showOutline(WindowNumber number, HighlightPlanner::Moment moment);
    void checkThread() const;

    WindowRegistry& registry_;
    LearningService& learning_;
    TakeoverController& takeover_;
    std::unique_ptr<SwitchSession> session_;
    Dependencies dependencies_;
    std::optional<FrontKey> lastFront_;
    std::set<std::string> runningApps_;
    bool readWithAccessibility_ = false;
    std::optional<platform::AnyCancellable> takeoverWatch_;

    Token token_ = std::make_shared<SwitcherCoordinator*>(this);
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
