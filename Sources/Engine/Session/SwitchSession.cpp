/*
 * Runs one switch session at a time, from the shortcut press to the switch or cancellation.
 * trigger() arms it, and a timer or the first step shows it; releasing the shortcut completes it
 * with the selected item. openSticky() or the search command instead leads to the sticky state,
 * which outlasts the release and takes a query. Selection is a flat index across all sections of
 * layout_, so each new layout needs a new index. Environment callbacks may re-enter the session,
 * which is why items are copied and state is settled before calling out.
 */
#include "Engine/Session/SwitchSession.h"
#include "Foundation/Overloaded.h"

#include "Engine/Session/SessionKeyMap.h"
#include "Foundation/DispatchWorkItem.h"
#include "Foundation/MainQueue.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace ferrow {

namespace {

// Lets the rest of the session call every callback unchecked; calling an empty std::function would
// throw.
SessionEnvironment withDefaults(SessionEnvironment environment) {
    if (!environment.layout)
        environment.layout = [](const SwitcherConfig&) { return SwitcherLayout::empty(); };
    if (!environment.search)
        environment.search = [](const std::string&, const SwitcherConfig&) {
            return SwitcherLayout::empty();
        };
    if (!environment.switchTo)
        environment.switchTo = [](const SwitcherItem&) {};
    // Unknown counts as in front, so the re-focus check never switches a second time.
    if (!environment.isInFront)
        environment.isInFront = [](const SwitcherItem&) { return true; };
    if (!environment.perform)
        environment.perform = [](WindowAction, const SwitcherItem&) {};
    if (!environment.selectionChanged)
        environment.selectionChanged = [](const std::optional<SwitcherItem>&) {};
    if (!environment.switched)
        environment.switched = [](const SwitchOutcome&) {};
    if (!environment.cancelled)
        environment.cancelled = [] {};
    return environment;
}

// A likely-next lane without items does not count as an offer.
bool offersSuggestions(const SwitcherLayout& layout) {
    return std::any_of(layout.sections.begin(), layout.sections.end(), [](const auto& section) {
        return section.lane == Lane::likelyNext && !section.items.empty();
    });
}

// Skips empty sections. The pointer leads into the layout and lasts only as long as it does.
const SwitcherItem* firstItem(const SwitcherLayout& layout) {
    for (const auto& section : layout.sections)
        if (!section.items.empty())
            return &section.items.front();
    return nullptr;
}

void cancelTask(std::shared_ptr<platform::DispatchWorkItem>& task) {
    if (task)
        task->cancel();
    task.reset();
}

} // namespace

platform::Duration SwitchSession::showDelayDuration(ShowDelay delay) {
    switch (delay) {
    case ShowDelay::immediately:
        return platform::Duration::zero();
    case ShowDelay::shortHold:
        return std::chrono::milliseconds(150);
    case ShowDelay::longerHold:
        return std::chrono::milliseconds(300);
    }
    // Reached only by a value outside the enumerators, which gets the short hold's delay.
    return std::chrono::milliseconds(150);
}

SwitchSession::SwitchSession(SessionEnvironment environment, SessionKeySource& keys,
                             const SecureInputChecking& secureInput,
                             const SettingsReading& settings, platform::MainQueue& mainQueue)
    : environment_(withDefaults(std::move(environment))), keys_(keys), secureInput_(secureInput),
      settings_(settings), mainQueue_(mainQueue) {}

// Posted work holds only a weak token. The refocus task is cancelled separately because
// cancelTimers() leaves it alone.
SwitchSession::~SwitchSession() {
    checkThread();
    cancelTimers();
    cancelTask(refocusTask_);
}

// Returns a copy, so the item outlives a layout replaced by a callback.
std::optional<SwitcherItem> SwitchSession::selectedItem() const {
    if (!selectedIndex_)
        return std::nullopt;
    if (const auto* item = itemAt(*selectedIndex_))
        return *item;
    return std::nullopt;
}

// MARK: opening and ending

void SwitchSession::trigger(const SwitcherConfig& switcher) {
    checkThread();
    if (state_ == State::sticky)
        return;
    // Pressing the same switcher's shortcut again steps the selection; another switcher's shortcut
    // is ignored until this session ends.
    if (state_ == State::armed || state_ == State::showing) {
        if (switcher_ && switcher.id == switcher_->id) {
            const bool shiftDiffers = keys_.currentModifiers().contains(ModifierSet::shift) !=
                                      shortcut_.modifiers.contains(ModifierSet::shift);
            move(shiftDiffers ? -1 : 1);
        }
        return;
    }

    // A check left from the previous switch could otherwise bring its item to the front during
    // this session.
    cancelTask(refocusTask_);
    auto layout = environment_.layout(switcher);
    // With secure input on, no key session is opened; the first item is switched to directly.
    if (secureInput_.isSecureInputEnabled()) {
        switchWithoutSession(layout);
        return;
    }
    switcher_ = switcher;
    shortcut_ = switcher.shortcut.value_or(commandTab);
    assignLayout(std::move(layout));
    resetInput();

    keys_.setOnInput([weak = std::weak_ptr(token_)](const SessionInput& input) {
        auto self = weak.lock();
        return self && (*self)->handle(input);
    });
    // Without a running key source every key pressed with the shortcut held (Command-Q among
    // them) would reach the app in front, so there is no session to hold open.
    if (!keys_.start()) {
        // The state is still idle here, so only the key source needs undoing.
        keys_.stop();
        switchWithoutSession(layout_);
        return;
    }
    assignState(State::armed);

    // With Shift added to the shortcut, selection starts at the end: index 4 of 5 items. A
    // shortcut that contains Shift itself starts at 0.
    const auto held = keys_.currentModifiers();
    const bool backwards =
        held.contains(ModifierSet::shift) && !shortcut_.modifiers.contains(ModifierSet::shift);
    const int count = itemCount();
    assignSelectedIndex(count == 0 ? std::nullopt : std::optional(backwards ? count - 1 : 0));

    // The modifiers may already be up by the time the layout is built. The state must be armed and
    // the selection set before this, as switchNow() uses both.
    if (isReleased(held))
        switchNow();
    else
        startTimers();
}

// Opens without the key source or timers, since no shortcut has to be held. The selection is
// reported at once, whereas trigger() leaves that to enterShowing().
void SwitchSession::openSticky(const SwitcherConfig& switcher) {
    checkThread();
    if (state_ != State::idle)
        return;
    cancelTask(refocusTask_);
    switcher_ = switcher;
    shortcut_ = switcher.shortcut.value_or(commandTab);
    assignLayout(environment_.layout(switcher));
    resetInput();
    assignSelectedIndex(itemCount() == 0 ? std::nullopt : std::optional(0));
    assignState(State::sticky);
    environment_.selectionChanged(selectedItem());
}

// The session is already idle when cancelled() runs, so that callback can open a new one.
void SwitchSession::cancel() {
    checkThread();
    if (state_ == State::idle)
        return;
    endSession();
    environment_.cancelled();
}

void SwitchSession::cancelRefocus() {
    checkThread();
    cancelTask(refocusTask_);
}

// With nothing selected, for instance in an empty layout, this counts as a cancellation.
void SwitchSession::switchNow() {
    checkThread();
    if (auto item = selectedItem())
        complete(std::move(*item));
    else
        cancel();
}

// Takes the item by value because callers pass one out of layout_, which a callback may replace.
void SwitchSession::complete(SwitcherItem item) {
    checkThread();
    // Both facts must be read before endSession(), which sets the state to idle and calls out. A
    // session completed while still armed reports no shown suggestions.
    const bool visible = state_ == State::showing || state_ == State::sticky;
    const bool onOffer = offersSuggestions(layout_);
    endSession();
    environment_.switchTo(item);
    environment_.switched({item, visible && onOffer, item.lane == Lane::likelyNext});
    scheduleRefocus(item);
}

// Selection follows its target into the new layout. If the target is gone, the old position is
// kept within bounds: closing index 1 of 4 selects the item that moved up to 1, closing index 3
// selects 2. Without a previous selection the first item is taken.
void SwitchSession::rebuildLayout() {
    checkThread();
    if (!switcher_)
        return;
    const auto previous = selectedTarget();
    const int oldIndex = selectedIndex_.value_or(0);
    // Copies: a callback may open or end a session meanwhile.
    const auto switcher = *switcher_;
    const auto query = query_;
    assignLayout(state_ == State::sticky && !query.empty() ? environment_.search(query, switcher)
                                                           : environment_.layout(switcher));

    std::optional<int> index = previous ? firstIndex(*previous) : std::nullopt;
    if (const int count = itemCount(); !index && count > 0)
        index = std::min(oldIndex, count - 1);
    assignSelectedIndex(index);
    selectionDidChange(previous);
}

// MARK: internal steps

void SwitchSession::startTimers() {
    const auto delay = showDelayDuration(settings_.current().showDelay);
    // Without a delay the session shows within this call, so selectionChanged runs before any poll
    // is posted.
    if (delay == platform::Duration::zero()) {
        enterShowing();
    } else {
        timerTask_ = std::make_shared<platform::DispatchWorkItem>([weak = std::weak_ptr(token_)] {
            auto self = weak.lock();
            if (!self)
                return;
            (*self)->timerTask_.reset();
            (*self)->enterShowing();
        });
        mainQueue_.postAfter(delay, timerTask_);
    }
    // The selection report may have ended the session already.
    if (state_ == State::armed || state_ == State::showing)
        postPoll();
}

// Each task fires once; poll() posts the next one while the session is held.
void SwitchSession::postPoll() {
    pollTask_ = std::make_shared<platform::DispatchWorkItem>([weak = std::weak_ptr(token_)] {
        if (auto self = weak.lock())
            (*self)->poll();
    });
    mainQueue_.postAfter(pollInterval, pollTask_);
}

// A release ends the session even when no modifier event reaches it.
void SwitchSession::poll() {
    // Keeps the running task alive and identifies it after the callbacks below.
    const auto current = pollTask_;
    if ((state_ == State::armed || state_ == State::showing) &&
        isReleased(keys_.currentModifiers())) {
        if (auto item = selectedItem())
            complete(std::move(*item));
        else
            cancel();
    }
    // Ending the session clears pollTask_, and a session opened by a callback posts its own.
    // Continuing here would start a second polling chain beside it or clear its task.
    if (pollTask_ != current)
        return;
    if (state_ == State::armed || state_ == State::showing)
        postPoll();
    else
        pollTask_.reset();
}

// Does nothing unless armed, so every step can call it freely. A key press shows the session
// before its delay is over, hence the cancelled timer. This is the first report of the selection.
void SwitchSession::enterShowing() {
    if (state_ != State::armed)
        return;
    cancelTask(timerTask_);
    assignState(State::showing);
    environment_.selectionChanged(selectedItem());
}

// Stopping the key source and the polling is what lets the session outlast the release of the
// shortcut.
void SwitchSession::enterSticky() {
    if (state_ != State::armed && state_ != State::showing)
        return;
    const bool wasArmed = state_ == State::armed;
    keys_.stop();
    cancelTimers();
    assignState(State::sticky);
    resetInput();
    // Nothing was reported while armed.
    if (wasArmed)
        environment_.selectionChanged(selectedItem());
}

// Callers take previous before they change the index or layout. Targets are compared, not indexes,
// so a rebuild that merely moves the selected item reports nothing. While armed the report is left
// to enterShowing().
void SwitchSession::selectionDidChange(const std::optional<SwitcherTarget>& previous) {
    updateExplaining();
    if (state_ != State::showing && state_ != State::sticky)
        return;
    if (selectedTarget() != previous)
        environment_.selectionChanged(selectedItem());
}

void SwitchSession::endSession() {
    keys_.stop();
    cancelTimers();
    assignState(State::idle);
    assignQuery({});
    assignExplaining(false);
    assignSelectedIndex(std::nullopt);
    heldModifiers_ = {};
    // Comes last, once the fields are cleared, so a session opened from this callback is not wiped
    // by the steps above.
    environment_.selectionChanged(std::nullopt);
}

void SwitchSession::switchWithoutSession(const SwitcherLayout& layout) {
    const auto* first = firstItem(layout);
    if (!first)
        return;
    // Copied because the layout may be layout_ itself, which a callback can replace between the
    // two calls.
    const SwitcherItem item = *first;
    environment_.switchTo(item);
    environment_.switched({item, false, item.lane == Lane::likelyNext});
}

// Checks once after the delay and switches again only if the item is not in front. A newer switch
// replaces a pending check.
void SwitchSession::scheduleRefocus(const SwitcherItem& item) {
    cancelTask(refocusTask_);
    refocusTask_ =
        std::make_shared<platform::DispatchWorkItem>([weak = std::weak_ptr(token_), item] {
            auto self = weak.lock();
            if (!self)
                return;
            auto& session = **self;
            // Cleared before the callbacks, so a task they schedule is not dropped afterwards.
            session.refocusTask_.reset();
            if (!session.environment_.isInFront(item))
                session.environment_.switchTo(item);
        });
    mainQueue_.postAfter(refocusDelay, refocusTask_);
}

void SwitchSession::resetInput() {
    assignQuery({});
    heldModifiers_ = {};
    assignExplaining(false);
}

// Leaves refocusTask_ out: it belongs to a switch already made, not to the open session.
void SwitchSession::cancelTimers() {
    cancelTask(timerTask_);
    cancelTask(pollTask_);
}

// MARK: keys and commands

bool SwitchSession::handle(const SessionInput& input) {
    checkThread();
    if (state_ != State::armed && state_ != State::showing)
        return false;
    if (const auto* stroke = std::get_if<KeyStroke>(&input)) {
        const auto command = SessionKeyMap::command(*stroke, shortcut_);
        if (!command)
            return true;
        // A held W closes one window, not one per repeat.
        if (std::holds_alternative<SessionCommand::Action>(command->value) && stroke->isRepeat)
            return true;
        // With number keys turned off the digit does nothing, but it still counts as taken.
        if (std::holds_alternative<SessionCommand::Jump>(command->value) &&
            !settings_.current().showNumberKeys)
            return true;
        run(*command);
        return true;
    }
    // Stored before updateExplaining() reads it, and the release is checked last because
    // switchNow() ends the session.
    heldModifiers_ = std::get<ModifierSet>(input);
    updateExplaining();
    if (isReleased(heldModifiers_))
        switchNow();
    return false;
}

void SwitchSession::run(const SessionCommand& command) {
    std::visit(platform::Overloaded{
                   [this](const SessionCommand::Jump& jumpTo) { jump(jumpTo.index); },
                   [this](const SessionCommand::Action& action) {
                       // Without a selection the action is dropped and the session does not move
                       // on to showing.
                       const auto item = selectedItem();
                       if (!item)
                           return;
                       environment_.perform(action.action, *item);
                       // Rebuilding first means an armed session reports only the selection left
                       // after the action, once, from enterShowing().
                       rebuildLayout();
                       enterShowing();
                   },
                   [this](const SessionCommand::Next&) { move(1); },
                   [this](const SessionCommand::Previous&) { move(-1); },
                   [this](const SessionCommand::Search&) { enterSticky(); },
                   [this](const SessionCommand::Cancel&) { cancel(); },
                   [this](const SessionCommand::Confirm&) { switchNow(); },
               },
               command.value);
}

// Wraps at both ends. With 5 items, 4 + 1 gives 0, and 0 - 1 gives (-1 % 5 + 5) % 5 = 4; the added
// count is needed because % keeps the negative sign. With no selection, forwards starts from -1
// and lands on 0, backwards starts from 0 and lands on the last item. An empty layout still shows.
void SwitchSession::move(int offset) {
    checkThread();
    if (const int count = itemCount(); count > 0) {
        const long long start = selectedIndex_.value_or(offset > 0 ? -1 : 0);
        const long long n = count;
        const auto index = static_cast<int>(((start + offset) % n + n) % n);
        const auto previous = selectedTarget();
        assignSelectedIndex(index);
        selectionDidChange(previous);
    }
    enterShowing();
}

void SwitchSession::jump(int index) {
    checkThread();
    // A digit beyond the last item is ignored and does not show the session either.
    if (index < 0 || index >= itemCount())
        return;
    const auto previous = selectedTarget();
    assignSelectedIndex(index);
    selectionDidChange(previous);
    enterShowing();
}

// Option asks for the explanation, or Control when the shortcut already holds Option down. It
// depends on both the held modifiers and the selected item's reason, so it is run again whenever
// either changes.
void SwitchSession::updateExplaining() {
    checkThread();
    const auto explain = shortcut_.modifiers.contains(ModifierSet::option) ? ModifierSet::control
                                                                           : ModifierSet::option;
    const auto* item = selectedIndex_ ? itemAt(*selectedIndex_) : nullptr;
    assignExplaining(heldModifiers_.contains(explain) && item && item->reason.has_value());
}

// MARK: panel operations

void SwitchSession::setQuery(const std::string& query) {
    checkThread();
    if (state_ != State::sticky || !switcher_)
        return;
    const auto previous = selectedTarget();
    const auto switcher = *switcher_;
    assignQuery(query);
    assignLayout(query.empty() ? environment_.layout(switcher)
                               : environment_.search(query, switcher));
    assignSelectedIndex(itemCount() == 0 ? std::nullopt : std::optional(0));
    selectionDidChange(previous);
}

void SwitchSession::hover(const SwitcherTarget& target) {
    checkThread();
    if (state_ != State::showing && state_ != State::sticky)
        return;
    // A target no longer in the layout is ignored and the selection stays.
    const auto index = firstIndex(target);
    if (!index)
        return;
    const auto previous = selectedTarget();
    assignSelectedIndex(index);
    selectionDidChange(previous);
}

// Completes with the target directly, without selecting it first.
void SwitchSession::choose(const SwitcherTarget& target) {
    checkThread();
    if (state_ != State::showing && state_ != State::sticky)
        return;
    if (const auto index = firstIndex(target))
        complete(*itemAt(*index));
}

// False leaves the key to the caller, so ordinary typing is not swallowed.
bool SwitchSession::stickyKey(const KeyStroke& stroke) {
    checkThread();
    if (state_ != State::sticky)
        return false;
    const auto command = SessionKeyMap::stickyCommand(stroke);
    if (!command)
        return false;
    run(*command);
    return true;
}

void SwitchSession::panelLostKey() {
    checkThread();
    // After a completed switch the state is idle, so losing key status then does not report a
    // cancellation.
    if (state_ == State::sticky)
        cancel();
}

// Acts on the given target, which need not be the selected one, and leaves the session's state as
// it is.
void SwitchSession::perform(WindowAction action, const SwitcherTarget& target) {
    checkThread();
    if (state_ == State::idle)
        return;
    const auto index = firstIndex(target);
    if (!index)
        return;
    // Copied because the callback and the rebuild may replace layout_.
    const SwitcherItem item = *itemAt(*index);
    environment_.perform(action, item);
    rebuildLayout();
}

// MARK: items

int SwitchSession::itemCount() const {
    std::size_t count = 0;
    for (const auto& section : layout_.sections)
        count += section.items.size();
    return static_cast<int>(count);
}

// Walks the sections, subtracting their sizes. With sections of 2, 0 and 3 items, index 3 leaves 1
// and finds the second item of the last section. The pointer is good until the next
// assignLayout().
const SwitcherItem* SwitchSession::itemAt(int index) const {
    if (index < 0)
        return nullptr;
    auto remaining = static_cast<std::size_t>(index);
    for (const auto& section : layout_.sections) {
        if (remaining < section.items.size())
            return &section.items[remaining];
        remaining -= section.items.size();
    }
    return nullptr;
}

std::optional<SwitcherTarget> SwitchSession::selectedTarget() const {
    const auto* item = selectedIndex_ ? itemAt(*selectedIndex_) : nullptr;
    return item ? std::optional(item->target) : std::nullopt;
}

// Counts in the same order as itemAt(), so the result can be passed to it. If a target occurs in
// two sections, the earlier one wins.
std::optional<int> SwitchSession::firstIndex(const SwitcherTarget& target) const {
    int index = 0;
    for (const auto& section : layout_.sections)
        for (const auto& item : section.items) {
            if (item.target == target)
                return index;
            ++index;
        }
    return std::nullopt;
}

// MARK: observable fields

void SwitchSession::assignState(State state) {
    objectWillChange.send();
    state_ = state;
}

void SwitchSession::assignLayout(SwitcherLayout layout) {
    objectWillChange.send();
    layout_ = std::move(layout);
}

void SwitchSession::assignSelectedIndex(std::optional<int> index) {
    objectWillChange.send();
    selectedIndex_ = index;
}

void SwitchSession::assignQuery(std::string query) {
    objectWillChange.send();
    query_ = std::move(query);
}

void SwitchSession::assignExplaining(bool explaining) {
    objectWillChange.send();
    isExplaining_ = explaining;
}

// An assert, so builds with NDEBUG do not check the thread.
void SwitchSession::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "the switch session is main-thread only");
}

} // namespace ferrow
