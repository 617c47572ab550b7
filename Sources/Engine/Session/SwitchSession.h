#pragma once

#include "Engine/Session/SessionCommand.h"
#include "Engine/Session/SessionEnvironment.h"
#include "Foundation/Clock.h"
#include "Foundation/Subject.h"
#include "Models/KeyStroke.h"
#include "Models/ModifierSet.h"
#include "Models/SessionInput.h"
#include "Models/SettingsEnums.h"
#include "Models/Shortcut.h"
#include "Models/SwitcherConfig.h"
#include "Models/SwitcherLayout.h"
#include "Protocols/SessionKeySource.h"
#include "Protocols/SettingsReading.h"
#include "Protocols/SystemStateReading.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ferrow::platform {
class DispatchWorkItem;
class MainQueue;
} // namespace ferrow::platform

namespace ferrow {

// One use of a switcher, from the press of its shortcut to the switch or the cancellation: a
// quick tap switches at once and shows nothing, a hold shows the panel after the show delay,
// and releasing the shortcut's modifiers switches to the selection. A sticky session stays open
// without held keys and takes its keys from the panel. Main thread only.
class SwitchSession {
public:
    enum class State { idle, armed, showing, sticky };

    static constexpr platform::Duration pollInterval = std::chrono::milliseconds(30);
    static constexpr platform::Duration refocusDelay = std::chrono::milliseconds(300);
    // Used when the switcher has none.
    static constexpr Shortcut commandTab{48, ModifierSet::command};

    static platform::Duration showDelayDuration(ShowDelay delay);

    // Every wait runs on `mainQueue`, paced by its clock. The key source, the checks, the
    // settings and the queue must outlive the session.
    SwitchSession(SessionEnvironment environment, SessionKeySource& keys,
                  const SecureInputChecking& secureInput, const SettingsReading& settings,
                  platform::MainQueue& mainQueue);
    SwitchSession(const SwitchSession&) = delete;
    SwitchSession& operator=(const SwitchSession&) = delete;
    // Pending waits are dropped; the key source keeps a handler that now consumes nothing.
    ~SwitchSession();

    // Sent before every assignment of state, layout, selectedIndex, query or isExplaining, also
    // when the value stays the same.
    platform::PassthroughSubject<void> objectWillChange;

    State state() const { return state_; }
    // Kept after the session ends.
    const SwitcherLayout& layout() const { return layout_; }
    // A position in layout().items().
    std::optional<int> selectedIndex() const { return selectedIndex_; }
    const std::string& query() const { return query_; }
    // The explain modifier is held over a suggested item.
    bool isExplaining() const { return isExplaining_; }
    // Kept after the session ends.
    const std::optional<SwitcherConfig>& switcher() const { return switcher_; }
    // Absent when nothing is selected or the index is past the list.
    std::optional<SwitcherItem> selectedItem() const;

    void trigger(const SwitcherConfig& switcher);
    // From the menu: a sticky session without a shortcut; the key source is not started.
    void openSticky(const SwitcherConfig& switcher);
    void cancel();
    void switchNow();
    void complete(SwitcherItem item);
    // Keeps the selection on the same target when it is still listed.
    void rebuildLayout();
    // Drops the pending check that a switch reached the front (shut-down).
    void cancelRefocus();

    // The key source's handler: true when the key press is consumed.
    bool handle(const SessionInput& input);
    // Wraps at both ends.
    void move(int offset);
    void jump(int index);
    void updateExplaining();

    // The panel's operations.
    void setQuery(const std::string& query);
    void hover(const SwitcherTarget& target);
    void choose(const SwitcherTarget& target);
    // True when the panel consumes the key.
    bool stickyKey(const KeyStroke& stroke);
    void panelLostKey();
    void perform(WindowAction action, const SwitcherTarget& target);

private:
    void run(const SessionCommand& command);
    void enterShowing();
    void enterSticky();
    void startTimers();
    void selectionDidChange(const std::optional<SwitcherTarget>& previous);
    void endSession();
    void switchWithoutSession(const SwitcherLayout& layout);
    void scheduleRefocus(const SwitcherItem& item);

    void postPoll();
    void poll();
    bool isReleased(ModifierSet held) const { return !held.contains(shortcut_.modifiers); }
    void resetInput();
    void cancelTimers();

    int itemCount() const;
    // Points into layout_: use it before calling out.
    const SwitcherItem* itemAt(int index) const;
    std::optional<SwitcherTarget> selectedTarget() const;
    std::optional<int> firstIndex(const SwitcherTarget& target) const;

    void assignState(State state);
    void assignLayout(SwitcherLayout layout);
    void assignSelectedIndex(std::optional<int> index);
    void assignQuery(std::string query);
    void assignExplaining(bool explaining);
    void checkThread() const;

    State state_ = State::idle;
    SwitcherLayout layout_ = SwitcherLayout::empty();
    std::optional<int> selectedIndex_;
    std::string query_;
    bool isExplaining_ = false;

    std::optional<SwitcherConfig> switcher_;
    const SessionEnvironment environment_;
    SessionKeySource& keys_;
    const SecureInputChecking& secureInput_;
    const SettingsReading& settings_;
    platform::MainQueue& mainQueue_;
    Shortcut shortcut_ = commandTab;
    ModifierSet heldModifiers_;
    std::shared_ptr<platform::DispatchWorkItem> timerTask_;
    std::shared_ptr<platform::DispatchWorkItem> pollTask_;
    std::shared_ptr<platform::DispatchWorkItem> refocusTask_;

    // Waits and the key handler hold this weakly: they do nothing once the session is gone.
    std::shared_ptr<SwitchSession*> token_ = std::make_shared<SwitchSession*>(this);
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
