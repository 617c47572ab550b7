#include "Engine/Switcher/TakeoverController.h"

#include "Foundation/DispatchWorkItem.h"
#include "Foundation/MainQueue.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace ferrow {

namespace {

constexpr std::uint16_t tabKeyCode = 48; // virtual key code of Tab

} // namespace

TakeoverController::TakeoverController(NativeSwitcherControlling& native,
                                       SwitcherGuarding& guardian, TriggerSource& triggers,
                                       const PermissionChecking& permissions,
                                       const SecureInputChecking& secureInput,
                                       const SettingsReading& settings,
                                       platform::MainQueue& mainQueue)
    : native_(native), guardian_(guardian), triggers_(triggers), permissions_(permissions),
      secureInput_(secureInput), settings_(settings), mainQueue_(mainQueue) {}

TakeoverController::~TakeoverController() {
    cancelWatch();
}

void TakeoverController::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "the takeover controller is main-thread only");
}

bool TakeoverController::isAccessibilityGranted() const {
    return permissions_.current().accessibility;
}

bool TakeoverController::isCommandTabSwitcher(const SwitcherConfig& switcher) {
    const auto& shortcut = switcher.shortcut;
    return shortcut && shortcut->keyCode == tabKeyCode &&
           shortcut->modifiers - ModifierSet::shift == ModifierSet::command;
}

std::vector<SwitcherConfig>
TakeoverController::shortcutsToRegister(const std::vector<SwitcherConfig>& switchers, State state) {
    switch (state) {
    case State::answering:
        return switchers;
    case State::secureInput: {
        // The system switcher keeps Command-Tab; the other shortcuts switch without a session.
        std::vector<SwitcherConfig> list;
        std::copy_if(switchers.begin(), switchers.end(), std::back_inserter(list),
                     [](const SwitcherConfig& s) { return !isCommandTabSwitcher(s); });
        return list;
    }
    case State::paused:
    case State::noAccessibility:
        break;
    }
    return {};
}

TakeoverController::State TakeoverController::currentState(const FerrowSettings& settings) const {
    if (isPaused_ || !settings.hasCompletedOnboarding)
        return State::paused;
    if (!permissions_.current().accessibility)
        return State::noAccessibility;
    if (secureInput_.isSecureInputEnabled())
        return State::secureInput;
    return State::answering;
}

void TakeoverController::assignState(State state) {
    objectWillChange.send();
    state_ = state;
}

void TakeoverController::assignCannotReplace(bool value) {
    objectWillChange.send();
    cannotReplaceNativeSwitcher_ = value;
}

void TakeoverController::refresh() {
    checkThread();
    // One copy for the whole decision, so that the state and the switchers agree.
    const auto settings = settings_.current();
    const auto newState = currentState(settings);
    std::vector<SwitcherConfig> commandTab;
    std::copy_if(settings.switchers.begin(), settings.switchers.end(),
                 std::back_inserter(commandTab), isCommandTabSwitcher);

    assignState(newState);
    auto list = isRecordingShortcut_ ? std::vector<SwitcherConfig>{}
                                     : shortcutsToRegister(settings.switchers, newState);
    // Where the window manager's own switcher holds Command-Tab (Alt-Tab on X) the shortcut can
    // only be registered once the system switcher is off, so a new list that would replace it
    // takes it over first; a registration that still fails releases it again below.
    std::optional<bool> tookOverFirst;
    if (!isRecordingShortcut_ && newState == State::answering && !commandTab.empty() &&
        native_.canControl() && !(registered_ && *registered_ == list))
        tookOverFirst = takeOverNativeSwitcher();
    registerList(list);

    const bool commandTabFailed =
        std::any_of(commandTab.begin(), commandTab.end(),
                    [&](const SwitcherConfig& s) { return failedShortcuts_.contains(s.id); });
    // A recorder must hear Command-Tab itself, so the system switcher steps aside for it too.
    const bool replace = isRecordingShortcut_ ? newState != State::noAccessibility
                                              : newState == State::answering &&
                                                    !commandTab.empty() && !commandTabFailed;

    bool tookOver = true;
    if (replace && native_.canControl())
        tookOver = tookOverFirst ? *tookOverFirst : takeOverNativeSwitcher();
    else
        releaseNativeSwitcher();

    bool cannotReplace = false;
    if (!commandTab.empty())
        cannotReplace = !native_.canControl() || !tookOver ||
                        (newState == State::answering && commandTabFailed);
    assignCannotReplace(cannotReplace);
    updateWatch();
}

void TakeoverController::registerList(const std::vector<SwitcherConfig>& list) {
    if (registered_ && *registered_ == list)
        return;
    registered_ = list;
    failedShortcuts_ = triggers_.registerSwitchers(list);
}

bool TakeoverController::takeOverNativeSwitcher() {
    if (!(guardIsRunning_ && guardian_.isRunning())) {
        guardIsRunning_ = guardian_.start();
        if (!guardIsRunning_) {
            // Never off without a guard that would switch it back on.
            if (nativeIsOff_) {
                native_.setNativeSwitcherEnabled(true);
                nativeIsOff_ = false;
            }
            return false;
        }
    }
    if (!nativeIsOff_) {
        native_.setNativeSwitcherEnabled(false);
        nativeIsOff_ = true;
    } else if (native_.isNativeSwitcherEnabled()) {
        // Something switched it back on behind our back.
        native_.setNativeSwitcherEnabled(false);
    }
    return true;
}

// On before the guard goes, so that there is no moment without either.
void TakeoverController::releaseNativeSwitcher() {
    if (nativeIsOff_) {
        native_.setNativeSwitcherEnabled(true);
        nativeIsOff_ = false;
    }
    if (guardIsRunning_) {
        guardian_.stop();
        guardIsRunning_ = false;
    }
}

void TakeoverController::shutdown() {
    checkThread();
    cancelWatch();
    registerList({});
    // Whatever this controller believes: an earlier run may have left it off.
    if (native_.canControl())
        native_.setNativeSwitcherEnabled(true);
    nativeIsOff_ = false;
    guardian_.stop();
    guardIsRunning_ = false;
}

void TakeoverController::restoreNativeSwitcher() {
    checkThread();
    if (native_.canControl())
        native_.setNativeSwitcherEnabled(true);
    nativeIsOff_ = false;
}

// Polls what no event reports: Accessibility being granted, secure input ending, a guard that
// died or a system switcher turned back on while it should be off.
void TakeoverController::updateWatch() {
    const bool needed =
        state_ == State::secureInput || state_ == State::noAccessibility || nativeIsOff_;
    if (!needed) {
        cancelWatch();
        return;
    }
    if (watchTask_)
        return;
    watchTask_ =
        std::make_shared<platform::DispatchWorkItem>([this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.expired())
                return;
            // Hold the item: the refresh may end this watch and release it.
            const auto self = watchTask_;
            refresh();
            if (watchTask_ && watchTask_ == self)
                postWatch();
        });
    postWatch();
}

void TakeoverController::postWatch() {
    mainQueue_.postAfter(watchInterval, watchTask_);
}

void TakeoverController::cancelWatch() {
    if (auto task = std::exchange(watchTask_, nullptr))
        task->cancel();
}

} // namespace ferrow
