#pragma once

#include "Foundation/Clock.h"
#include "Foundation/Subject.h"
#include "Models/SwitcherConfig.h"
#include "Protocols/NativeSwitcherControlling.h"
#include "Protocols/SettingsReading.h"
#include "Protocols/SwitcherGuarding.h"
#include "Protocols/SystemStateReading.h"
#include "Protocols/TriggerSource.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace ferrow::platform {
class DispatchWorkItem;
class MainQueue;
} // namespace ferrow::platform

namespace ferrow {

// Decides whether the switcher answers its shortcuts and whether it replaces the system's own
// Command-Tab switcher, which it switches off only while a guard process stands ready to switch
// it back on. Main thread only.
class TakeoverController {
public:
    enum class State { answering, paused, noAccessibility, secureInput };

    static constexpr platform::Duration watchInterval = std::chrono::seconds(1);

    // The watch runs on `mainQueue`, paced by the queue's clock; the queue must outlive the
    // controller.
    TakeoverController(NativeSwitcherControlling& native, SwitcherGuarding& guardian,
                       TriggerSource& triggers, const PermissionChecking& permissions,
                       const SecureInputChecking& secureInput, const SettingsReading& settings,
                       platform::MainQueue& mainQueue);
    TakeoverController(const TakeoverController&) = delete;
    TakeoverController& operator=(const TakeoverController&) = delete;
    // Ends the watch; gives nothing back (that is shutdown's).
    ~TakeoverController();

    // Sent before every assignment of the state or of cannotReplaceNativeSwitcher, even when the
    // value stays the same.
    platform::PassthroughSubject<void> objectWillChange;

    State state() const { return state_; }
    // Some switcher uses Command-Tab, but the system switcher could not be replaced or that
    // shortcut could not be registered.
    bool cannotReplaceNativeSwitcher() const { return cannotReplaceNativeSwitcher_; }

    // Whoever sets one of these calls refresh() afterwards.
    bool isPaused() const { return isPaused_; }
    void setPaused(bool paused) { isPaused_ = paused; }
    bool isRecordingShortcut() const { return isRecordingShortcut_; }
    void setRecordingShortcut(bool recording) { isRecordingShortcut_ = recording; }

    bool isAccessibilityGranted() const;
    bool isWatching() const { return watchTask_ != nullptr; }

    // Decides again what is registered and whether the system switcher is replaced. A new list
    // of shortcuts that would replace it takes the system switcher over before it is registered,
    // since on X the window manager's own switcher holds Command-Tab (Alt-Tab) until then.
    void refresh();
    // Unregisters every shortcut, switches the system switcher on and stops the guard.
    void shutdown();
    // Switches the system switcher on, leaving the guard alone.
    void restoreNativeSwitcher();

    // Command-Tab or Command-Shift-Tab; nothing with Control or Option.
    static bool isCommandTabSwitcher(const SwitcherConfig& switcher);
    static std::vector<SwitcherConfig>
    shortcutsToRegister(const std::vector<SwitcherConfig>& switchers, State state);

private:
    State currentState(const FerrowSettings& settings) const;
    void assignState(State state);
    void assignCannotReplace(bool value);
    void registerList(const std::vector<SwitcherConfig>& list);
    bool takeOverNativeSwitcher();
    void releaseNativeSwitcher();
    void updateWatch();
    void postWatch();
    void cancelWatch();
    void checkThread() const;

    NativeSwitcherControlling& native_;
    SwitcherGuarding& guardian_;
    TriggerSource& triggers_;
    const PermissionChecking& permissions_;
    const SecureInputChecking& secureInput_;
    const SettingsReading& settings_;
    platform::MainQueue& mainQueue_;

    State state_ = State::paused;
    bool cannotReplaceNativeSwitcher_ = false;
    bool isPaused_ = false;
    bool isRecordingShortcut_ = false;
    std::optional<std::vector<SwitcherConfig>> registered_;
    std::set<platform::UUID> failedShortcuts_;
    bool nativeIsOff_ = false;
    bool guardIsRunning_ = false;
    std::shared_ptr<platform::DispatchWorkItem> watchTask_;

    // Watch jobs still queued hold this weakly: they do nothing once the controller is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
