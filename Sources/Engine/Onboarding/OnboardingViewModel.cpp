/*
 * Keeps the first-run choices in memory and copies them into the settings only in finish(). The
 * setters and the permission re-read go through assign, which drops equal values and notifies
 * observers before the field changes. The poll is a chain of delayed jobs on the main queue, each
 * scheduling the next; pollItem_ marks a running poll and pollGeneration_ lets an outdated job
 * recognise itself.
 */
#include "Engine/Onboarding/OnboardingViewModel.h"

#include "Foundation/DispatchWorkItem.h"
#include "Foundation/MainQueue.h"
#include "Models/SwitcherConfig.h"
#include "Protocols/SystemStateReading.h"
#include "Store/SettingsStore.h"

#include <cassert>

namespace ferrow {

namespace {

constexpr std::uint16_t tabKey = 48;
constexpr std::uint16_t backtickKey = 50;

// Only a first switcher on exactly Option-Tab starts on Option; anything else, including no
// switcher or no shortcut, starts on Command.
bool startsOnCommand(const std::vector<SwitcherConfig>& switchers) {
    if (switchers.empty() || !switchers.front().shortcut)
        return true;
    const auto& shortcut = *switchers.front().shortcut;
    return !(shortcut.keyCode == tabKey && shortcut.modifiers == ModifierSet::option);
}

} // namespace

std::optional<OnboardingViewModel::Step> OnboardingViewModel::stepFromRawValue(int rawValue) {
    // The bound is a separate constant, so a step added to the enum is refused here until
    // stepCount grows too.
    if (rawValue < 0 || rawValue >= stepCount)
        return std::nullopt;
    return static_cast<Step>(rawValue);
}

OnboardingViewModel::OnboardingViewModel(Dependencies dependencies)
    : settings_(dependencies.settings), permissions_(dependencies.permissions),
      router_(std::move(dependencies.router)), mainQueue_(dependencies.mainQueue),
      onFinish_(std::move(dependencies.onFinish)) {
    const auto granted = permissions_.current();
    accessibilityGranted_ = granted.accessibility;
    screenRecordingGranted_ = granted.screenRecording;
    const auto stored = settings_.snapshot();
    usesCommandTab_ = startsOnCommand(stored->switchers);
    // A stored order other than recent, mostUsed for instance, is taken as adaptive, and finish()
    // writes adaptive back unless setArrange changed it.
    arrange_ = stored->arrange == ArrangeMode::recent ? ArrangeMode::recent : ArrangeMode::adaptive;
    style_ = stored->style;
}

OnboardingViewModel::~OnboardingViewModel() {
    stopPolling();
}

template <typename T> void OnboardingViewModel::assign(T& field, T value) {
    checkThread();
    if (field == value)
        return;
    // The send comes before the write, so an observer reading the model during it still gets the
    // old value.
    objectWillChange.send();
    field = value;
}

void OnboardingViewModel::setStep(Step step) {
    assign(step_, step);
}

void OnboardingViewModel::setUsesCommandTab(bool usesCommandTab) {
    assign(usesCommandTab_, usesCommandTab);
}

void OnboardingViewModel::setArrange(ArrangeMode arrange) {
    assign(arrange_, arrange);
}

void OnboardingViewModel::setStyle(SwitcherStyle style) {
    assign(style_, style);
}

void OnboardingViewModel::refreshPermissions() {
    const auto granted = permissions_.current();
    // Two separate assigns: if both grants changed, observers are told twice, and at the second
    // notice only the first grant is new.
    assign(accessibilityGranted_, granted.accessibility);
    assign(screenRecordingGranted_, granted.screenRecording);
}

void OnboardingViewModel::startPolling() {
    checkThread();
    // A repeated start leaves the pending job alone, so it cannot push the next re-read back.
    if (pollItem_)
        return;
    schedulePoll();
}

void OnboardingViewModel::stopPolling() {
    if (!pollItem_)
        return;
    pollItem_->cancel();
    pollItem_.reset();
    // Cancelling may come too late for a job that is already running. If job 1 is re-reading when
    // an observer stops the poll, the count becomes 2 and the job does not schedule a successor.
    ++pollGeneration_;
}

// One cancellable job per tick; the destructor cancels the pending one, so no tick ever runs
// for a model that is gone. The generation tells a tick whether it still belongs to the poll.
void OnboardingViewModel::schedulePoll() {
    const auto generation = ++pollGeneration_;
    pollItem_ = std::make_shared<platform::DispatchWorkItem>([this, generation] {
        if (generation != pollGeneration_)
            return;
        refreshPermissions();
        // An observer may have stopped or restarted the poll meanwhile.
        if (generation == pollGeneration_)
            schedulePoll();
    });
    mainQueue_.postAfter(pollInterval, pollItem_);
}

void OnboardingViewModel::finish() {
    checkThread();
    stopPolling();
    const auto modifiers = usesCommandTab_ ? ModifierSet::command : ModifierSet::option;
    const auto arrange = arrange_;
    const auto style = style_;
    // Switchers are matched by id: a missing one is not created, and others keep their shortcuts.
    settings_.update([&](FerrowSettings& settings) {
        for (auto& switcher : settings.switchers) {
            if (switcher.id == SwitcherConfig::allWindowsID())
                switcher.shortcut = Shortcut{tabKey, modifiers};
            else if (switcher.id == SwitcherConfig::currentAppID())
                switcher.shortcut = Shortcut{backtickKey, modifiers};
        }
        settings.arrange = arrange;
        settings.style = style;
        settings.hasCompletedOnboarding = true;
    });
    if (onFinish_)
        onFinish_();
}

void OnboardingViewModel::checkThread() const {
    // The thread that constructed the model counts as the main one; with NDEBUG defined nothing is
    // checked.
    assert(std::this_thread::get_id() == thread_ && "OnboardingViewModel is main-thread only");
}

} // namespace ferrow
