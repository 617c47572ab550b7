#pragma once

#include "Desktop/DesktopServices.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "SimulatedDesktop/CallLog.h"
#include "SimulatedDesktop/DeliveryPipeline.h"
#include "SimulatedDesktop/Scene.h"
#include "SimulatedDesktop/SimulatedAccessibility.h"
#include "SimulatedDesktop/SimulatedDisplayOptions.h"
#include "SimulatedDesktop/SimulatedEventTap.h"
#include "SimulatedDesktop/SimulatedHotKeys.h"
#include "SimulatedDesktop/SimulatedKeyboard.h"
#include "SimulatedDesktop/SimulatedNotificationCenter.h"
#include "SimulatedDesktop/SimulatedObserver.h"
#include "SimulatedDesktop/SimulatedPermissions.h"
#include "SimulatedDesktop/SimulatedPointer.h"
#include "SimulatedDesktop/SimulatedScreenCapture.h"
#include "SimulatedDesktop/SimulatedScreens.h"
#include "SimulatedDesktop/SimulatedSecureInput.h"
#include "SimulatedDesktop/SimulatedSymbols.h"
#include "SimulatedDesktop/SimulatedTabs.h"
#include "SimulatedDesktop/SimulatedWindowServer.h"
#include "SimulatedDesktop/SimulatedWorkspace.h"
#include "SimulatedDesktop/SpaceDamage.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ferrow::platform::simulated {

// An in-process desktop behind the window half of the platform stand-ins: apps, windows, displays
// and their Spaces, focus and stacking. Each step changes the model and sends the notifications
// a real desktop sends, in its order: workspace notifications as jobs on the main queue,
// accessibility notifications through each observer's run-loop source, queued behind the
// workspace notifications posted before them.
//
// Behind the input half stand the keyboard (held keys, event taps, hot keys and what reached
// each app; see SimulatedKeyboard), secure input, the permissions, the pointer and the display
// options.
//
// As on macOS, an app's "AXWindows" lists only its windows on current Spaces
// and its minimised ones; the others are reached through remote tokens.
//
// Every service may be called from any thread. The model is guarded by one mutex that is never
// held while calling out to a handler, the clock or the queue.
class SimulatedDesktop {
public:
    // The clock is the main queue's; it moves when a message to an unresponsive app times out.
    SimulatedDesktop(TestClock& clock, MainQueue& queue, Scene scene = {});
    SimulatedDesktop(const SimulatedDesktop&) = delete;
    SimulatedDesktop& operator=(const SimulatedDesktop&) = delete;

    DesktopServices services();
    SimulatedSymbols& symbols() { return symbols_; }
    CallLog& log() { return log_; }
    // The keyboard: its steps (holdModifiers, press, release, typeKey, post), faults and what
    // reached each app.
    SimulatedKeyboard& keyboard() { return *keyboard_; }
    SimulatedPermissions& permissions() { return permissions_; }
    // Screen capture: its faults, late answers and what was asked of it.
    SimulatedScreenCapture& screenCapture() { return screenCapture_; }
    // The browsers' and Terminals' tabs, in a state file that a tab script interpreter in
    // another process answers from and changes. An app that quits takes its tabs along.
    SimulatedTabs& tabs() { return tabs_; }
    const std::filesystem::path& tabStateFile() const { return tabs_.file(); }

    // The model as it is now: windows front to back, apps in launch order.
    Scene scene() const;
    std::optional<Window> window(WindowNumber number) const;
    std::optional<App> app(ProcessID pid) const;
    // The accessibility element of a window, as "AXWindows" or a remote token gives it.
    ax::AXUIElement windowElement(WindowNumber number) const;
    // Every window brought forward by any path (a raise, a focus, an activation), in order; an
    // activation with all windows adds each of the app's visible windows, front to back.
    std::vector<WindowNumber> raisedWindows() const;
    void clearRaisedWindows();

    // Steps.
    void launch(App app);
    // Opens a window of its app; when it takes focus, it becomes the app's focused window.
    WindowNumber openWindow(Window window, bool takesFocus = true);
    // Brings the window forward as a click would: a minimised window is restored onto the current
    // Space, else the window's Space becomes current; its app is unhidden and activated, and the
    // window becomes the focused one.
    void focus(WindowNumber number);
    // Activates the app and brings its windows on current Spaces forward.
    void activate(ProcessID pid);
    // A drag or a resize: the frame ends where given, with a burst of notifications.
    void move(WindowNumber number, cf::Point origin, int notifications = 5);
    void resize(WindowNumber number, cf::Size size, int notifications = 5);
    void minimize(WindowNumber number);
    void restore(WindowNumber number);
    void setTitle(WindowNumber number, std::string title);
    void close(WindowNumber number);
    void hide(ProcessID pid);
    void unhide(ProcessID pid);
    // An orderly quit: the app closes its windows, then terminates.
    void quit(ProcessID pid);
    // A crash or a kill: the app is gone without closing anything.
    void forceQuit(ProcessID pid);
    void switchSpace(SpaceID space);

    // Faults.
    void setFaults(ProcessID pid, AppFaults faults);
    void setTrusted(bool trusted);
    void setWindowListAnswers(bool answers);
    void damageSpaceDictionaries(SpaceDamage damage);

    // System state.
    void setSecureInput(bool on) { keyboard_->setSecureInput(on); }
    void setScreenRecording(bool granted) { permissions_.setScreenRecording(granted); }
    // In the screens' coordinates: top-left origin, y downward.
    void setPointer(cf::Point location) { pointer_.moveTo(location); }
    void setReduceMotion(bool on) { displayOptions_.setReduceMotion(on); }
    void setIncreaseContrast(bool on) { displayOptions_.setIncreaseContrast(on); }

    // The platform's messaging time-out when neither an element nor the system-wide element has
    // one.
    static constexpr float defaultMessagingTimeout = 6.0f;
    // The window-server connection that CGSMainConnectionID answers.
    static constexpr std::int32_t connectionID = 0x1F03;

private:
    friend class SimulatedAccessibility;
    friend class SimulatedWindowServer;
    friend class SimulatedScreens;
    friend class SimulatedWorkspace;
    friend class SimulatedSymbols;
    friend class SimulatedPermissions;
    friend class SimulatedPointer;
    friend class SimulatedScreenCapture;

    struct Outgoing {
        std::optional<workspace::Notification> notification;
        std::shared_ptr<SimulatedObserver> observer;
        SimulatedObserver::Delivery delivery;
    };

    // Everything below is called with mutex_ held.
    App* findApp(ProcessID pid);
    const App* findApp(ProcessID pid) const;
    Window* findWindow(WindowNumber number);
    const Window* findWindow(WindowNumber number) const;
    const Window* windowWithElement(ProcessID pid, std::uint64_t elementNumber) const;
    const Display* displayAt(cf::Point point) const;
    Display* displayOf(SpaceID space);
    bool isCurrent(SpaceID space) const;
    bool isOnCurrentSpace(const Window& window) const;
    bool isVisible(const Window& window) const;
    bool isOnScreen(const Window& window) const;
    workspace::RunningApplication runningApplication(const App& app) const;

    void complete();
    void notifyWorkspace(const char* name, const App& app);
    void notifySpaceChange();
    // Registrations on the app's element, and for a window on the window's element too.
    void notify(ProcessID pid, std::uint64_t subject, const std::string& notification,
                bool aboutWindow);
    void notifyWindow(const Window& window, const std::string& notification);
    void notifyFocus(const App& app);

    WindowNumber openLocked(Window window, bool takesFocus);
    void focusLocked(WindowNumber number);
    void activateLocked(ProcessID pid);
    void raiseLocked(WindowNumber number);
    void minimizeLocked(WindowNumber number);
    void restoreLocked(WindowNumber number);
    void unminimize(Window& window);
    void closeLocked(WindowNumber number);
    void hideLocked(ProcessID pid);
    void unhideLocked(ProcessID pid);
    void quitLocked(ProcessID pid, bool closesWindows);
    void switchSpaceLocked(SpaceID space, bool focusFollows);
    void moveLocked(WindowNumber number, cf::Rect frame, int moves, int resizes);
    void toFront(WindowNumber number);
    void refocus(App& app);
    void activateFrontOwner();
    void quitIfRunning(ProcessID pid);

    SimulatedKeyboard::Host keyboardHost();

    // Hands the outbox to the pipeline, in the order it was filled.
    void flush();
    template <typename Step> auto step(Step&& work);

    TestClock& clock_;
    CallLog log_;

    mutable std::mutex mutex_;
    Scene scene_;
    WindowNumber nextWindowNumber_ = 100;
    std::map<ProcessID, std::vector<std::shared_ptr<SimulatedObserver>>> observers_;
    std::vector<std::shared_ptr<SimulatedObserver>> retiredObservers_; // of apps that quit
    float systemWideTimeout_ = 0;
    bool trusted_ = true;
    bool windowListAnswers_ = true;
    SpaceDamage spaceDamage_;
    std::map<std::int32_t, bool> symbolicHotKeys_;
    std::vector<Outgoing> outbox_;
    std::vector<WindowNumber> raised_;

    // Held while the outbox goes out, so that two threads' notifications cannot interleave.
    std::mutex flushMutex_;
    std::shared_ptr<DeliveryPipeline> pipeline_;

    SimulatedNotificationCenter notificationCenter_;
    SimulatedAccessibility accessibility_;
    SimulatedWindowServer windowServer_;
    SimulatedScreens screens_;
    SimulatedWorkspace workspace_;
    SimulatedSymbols symbols_;

    // The input half.
    std::shared_ptr<SimulatedKeyboard> keyboard_;
    SimulatedHotKeys hotKeys_;
    SimulatedEventTap eventTap_;
    SimulatedSecureInput secureInput_;
    SimulatedPermissions permissions_;
    SimulatedDisplayOptions displayOptions_;
    SimulatedPointer pointer_;
    SimulatedScreenCapture screenCapture_{*this};

    SimulatedTabs tabs_;
};

} // namespace ferrow::platform::simulated
