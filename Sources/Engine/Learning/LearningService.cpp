/*
 * Watches which app is in front, records a switch once the user has stayed, and answers questions
 * from the resulting record. An operation reads the clock and the settings it needs, takes
 * `lock_`, changes `data_` and, when a save is due, leaves it in `pendingWrite_`. After releasing
 * the lock it compares `writes_` with the value from before; a difference means it must call
 * finishWrites, and a changed record is followed by notifyChange. Methods whose names end in
 * Locked expect `lock_` to be held, and the mutex is not recursive.
 */
#include "Engine/Learning/LearningService.h"

#include "Engine/Learning/AccuracyMonitor.h"
#include "Engine/Learning/HabitModel.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ferrow {

namespace {

// A stay shorter than this is a passing visit and is not counted as a switch.
constexpr double settleSeconds = 2;
constexpr double saveIntervalSeconds = 60;
constexpr std::int64_t suggestionLimit = 3;

} // namespace

LearningService::LearningService(std::unique_ptr<HabitStoring> store,
                                 const SettingsReading& settings, const DateProviding& dateProvider,
                                 platform::Calendar calendar)
    : store_(std::move(store)), settings_(settings), dateProvider_(dateProvider),
      calendar_(std::move(calendar)) {
    // The parameter was moved from in the initialiser list, so loading has to go through the
    // member.
    auto stored = store_->load();
    bool usable = stored.data && stored.data->version <= 1;
    // A newer version's file, or one that is there but unreadable, must survive untouched.
    protectsFile_ = stored.unreadable || (stored.data && !usable);
    if (protectsFile_)
        log_.error(stored.unreadable
                       ? "The habit file cannot be read; learning is not saved"
                       : "The habit file is of a newer version; learning is not saved");
    // With a protected file, learning still runs on a fresh record in memory; saveLocked keeps it
    // from the disk.
    data_ = usable ? std::move(*stored.data) : HabitData::fresh(dateProvider_.now());
}

// A switch is recorded when its target is left, as only then is the length of the stay known. With
// A as origin, B in front from 10:00:00 and C from 10:00:05, the call for C records A to B, and B
// becomes the origin.
void LearningService::frontAppChanged(const std::optional<std::string>& bundleID) {
    Date now = dateProvider_.now();
    bool learning = settings_.current().learnFromSwitching;
    bool changed = false;
    bool handedOver = false;
    {
        std::lock_guard guard(lock_);
        // A repeated report of the same app must not restart its stay, so `since` is left as it
        // was.
        if (front_ && bundleID == front_->bundleID)
            return;
        if (!front_ && !bundleID)
            return;
        const auto writesBefore = writes_;
        // Must run before `front_` is replaced, since it judges the app that is being left.
        changed = settleLocked(now, learning);
        if (bundleID) {
            front_ = Front{*bundleID, now};
        } else {
            front_.reset();
            // Without an origin, the next app starts a new chain, and no switch is counted across
            // the time when nothing was in front.
            base_.reset();
        }
        handedOver = writes_ != writesBefore;
    }
    if (handedOver)
        finishWrites();
    if (changed)
        notifyChange();
}

std::vector<Suggestion> LearningService::suggestions(const std::string& from) {
    Date now = dateProvider_.now();
    // Before the lock: settings observers hold the store's lock and may call in here.
    auto settings = settings_.current();
    std::vector<Suggestion> result;
    bool handedOver = false;
    {
        std::lock_guard guard(lock_);
        if (!settings.learnFromSwitching)
            return {};
        const auto writesBefore = writes_;
        if (!restingLocked(now, settings.restWhenOftenWrong)) {
            // The model may edit the stored picks in `data_`, and comparing with a copy shows
            // whether it did. A new pick only marks the record as unsaved; it goes to disk with
            // the next due save or at flush.
            auto sittingBefore = data_.sitting;
            result = HabitModel::suggestions(from, now, data_, settings.useTimeOfDay, calendar_,
                                             suggestionLimit);
            if (data_.sitting != sittingBefore)
                dirty_ = true;
        }
        handedOver = writes_ != writesBefore;
    }
    if (handedOver)
        finishWrites();
    return result;
}

bool LearningService::isResting() {
    Date now = dateProvider_.now();
    bool restWhenOftenWrong = settings_.current().restWhenOftenWrong;
    bool resting = false;
    bool handedOver = false;
    {
        std::lock_guard guard(lock_);
        const auto writesBefore = writes_;
        resting = restingLocked(now, restWhenOftenWrong);
        handedOver = writes_ != writesBefore;
    }
    if (handedOver)
        finishWrites();
    return resting;
}

void LearningService::sessionEnded(bool shownSuggestions, bool choseSuggestion) {
    bool restWhenOftenWrong = settings_.current().restWhenOftenWrong;
    // The sample goes in first, so that the rest rule already takes this session into account.
    update([&](Date now, HabitData data) {
        data = AccuracyMonitor::recording(shownSuggestions, choseSuggestion, now, std::move(data),
                                          calendar_);
        return AccuracyMonitor::updatingRest(std::move(data), now, restWhenOftenWrong, calendar_);
    });
}

void LearningService::block(const AppPair& pair) {
    // No row is named here, so the ranked habits are dropped and worked out again at the next
    // reading.
    update([&](Date, HabitData data) { return HabitModel::blocking(pair, std::move(data)); });
}

void LearningService::forget(const AppPair& pair) {
    update([&](Date, HabitData data) { return HabitModel::forgetting(pair, std::move(data)); },
           &pair.from);
}

void LearningService::forgetEverything() {
    Date now = dateProvider_.now();
    {
        std::lock_guard guard(lock_);
        // `front_` and `base_` stay, so the app now in front can still be the origin of the first
        // switch learned afterwards.
        data_ = HabitData::fresh(now);
        habits_.reset();
        // The file to be protected is about to be erased, so later saves are allowed again.
        protectsFile_ = false;
        dirty_ = false;
        // Replaces any save not made yet: the erase comes after every save handed over before.
        pendingWrite_ = Write{true, std::nullopt, ++writes_, lastSave_};
    }
    finishWrites();
    notifyChange();
}

void LearningService::flush() {
    Date now = dateProvider_.now();
    bool learning = settings_.current().learnFromSwitching;
    bool changed = false;
    bool handedOver = false;
    {
        std::lock_guard guard(lock_);
        const auto writesBefore = writes_;
        // Counts the current stay if it has lasted long enough. The origin moves along with it, so
        // leaving the app later does not count the same switch twice.
        changed = settleLocked(now, learning);
        // Forcing skips the check for unsaved changes and the minute's wait, but not the
        // protection of the file. It replaces a save that settling may just have handed over.
        saveLocked(now, true);
        handedOver = writes_ != writesBefore;
    }
    if (handedOver)
        finishWrites();
    if (changed)
        notifyChange();
}

bool LearningService::hasLearnedEnough(const std::string& from) const {
    std::lock_guard guard(lock_);
    return HabitModel::total(from, data_) >= HabitModel::minimumEvidence;
}

std::map<std::string, double> LearningService::appUse() const {
    std::lock_guard guard(lock_);
    return data_.appUse;
}

std::vector<LearnedHabit> LearningService::learnedHabits(std::int64_t limit) const {
    if (limit <= 0)
        return {};
    std::lock_guard guard(lock_);
    // The whole ranking is kept, whatever limit was asked for: later calls may want more, and
    // reranked needs the complete list.
    if (!habits_)
        habits_ = HabitModel::learnedHabits(data_, std::numeric_limits<std::int64_t>::max());
    const auto count = std::min(habits_->size(), static_cast<std::size_t>(limit));
    return {habits_->begin(), habits_->begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<SuggestedRule>
LearningService::suggestedRules(const std::vector<AppRule>& existing) const {
    std::lock_guard guard(lock_);
    return HabitModel::suggestedRules(data_, existing);
}

WeekAccuracy LearningService::week() const {
    Date now = dateProvider_.now();
    std::lock_guard guard(lock_);
    return AccuracyMonitor::week(data_, now, calendar_);
}

void LearningService::setChangeHandler(ChangeHandler handler) {
    std::lock_guard guard(lock_);
    changeHandler_ = std::move(handler);
}

bool LearningService::settleLocked(Date now, bool learnFromSwitching) {
    if (!front_)
        return false;
    if (!base_) {
        // The first app seen, or the first after none was in front, is the origin.
        base_ = front_->bundleID;
        return false;
    }
    // The user came back to the origin after a brief visit elsewhere, as in A, B for one second,
    // A: there is nothing to count. Had C followed B and stayed, the switch would be A to C.
    if (*base_ == front_->bundleID)
        return false;
    // A brief visit is bridged: the next transition still starts from the same origin.
    if (now.secondsSince(front_->since) < settleSeconds)
        return false;
    // The origin moves on even while learning is off; otherwise the first switch after turning it
    // on would start from an app left long ago.
    std::string origin = std::exchange(*base_, front_->bundleID);
    if (!learnFromSwitching)
        return false;
    // Dated at the arrival in the app, not at `now`, so the switch falls into the time of day when
    // it happened.
    data_ = HabitModel::recording({std::move(origin), front_->bundleID, front_->since},
                                  std::move(data_), calendar_);
    // Recording decays every count.
    habits_.reset();
    saveIfDueLocked(now);
    return true;
}

void LearningService::saveLocked(Date now, bool force) {
    if (protectsFile_)
        return;
    if (!force && !dirty_)
        return;
    // Counted as saved at once, so the throttle holds while the file is written; a failure
    // gives both back (finishWrites). An erase not made yet still comes first.
    const bool erase = pendingWrite_ && pendingWrite_->erase;
    // Takes the old `lastSave_` along before the next line overwrites it, so a failed save can
    // restore it. The sequence equals `writes_` for as long as this is the newest write.
    pendingWrite_ = Write{erase, data_, ++writes_, lastSave_};
    lastSave_ = now;
    dirty_ = false;
}

bool LearningService::restingLocked(Date now, bool restWhenOftenWrong) {
    // The rest rule touches only the samples and the rest date; comparing those is comparing
    // the whole record.
    auto samplesBefore = data_.samples;
    auto restingBefore = data_.restingSince;
    data_ = AccuracyMonitor::updatingRest(std::move(data_), now, restWhenOftenWrong, calendar_);
    // A mere question leaves the record as it was and must not cause a save.
    if (data_.samples != samplesBefore || data_.restingSince != restingBefore) {
        saveIfDueLocked(now);
    }
    return AccuracyMonitor::isResting(data_);
}

// No timer is involved. After a save at 10:00:00, a change at 10:00:40 is only marked; a change at
// 10:01:05 saves both. If none follows, flush does. Without an earlier save the change is due at
// once.
void LearningService::saveIfDueLocked(Date now) {
    dirty_ = true;
    // A negative time means the wall clock went back; waiting for it to catch up could take hours.
    double elapsed = lastSave_ ? now.secondsSince(*lastSave_) : saveIntervalSeconds;
    if (elapsed < 0 || elapsed >= saveIntervalSeconds)
        saveLocked(now, false);
}

// `change` runs with `lock_` held, so it must not call back into the service. The notice goes out
// even when the change left the record as it was.
void LearningService::update(const std::function<HabitData(Date, HabitData)>& change,
                             const std::string* onlyRowOf) {
    Date now = dateProvider_.now();
    bool handedOver = false;
    {
        std::lock_guard guard(lock_);
        const auto writesBefore = writes_;
        data_ = change(now, std::move(data_));
        if (onlyRowOf && habits_)
            habits_ = HabitModel::reranked(std::move(*habits_), *onlyRowOf, data_);
        else
            habits_.reset();
        saveIfDueLocked(now);
        handedOver = writes_ != writesBefore;
    }
    if (handedOver)
        finishWrites();
    notifyChange();
}

// The write is picked up only after `fileLock_` is held, so a thread that had to wait takes the
// newest one, or finds that another thread has already made it. Taking the two locks in the
// opposite order elsewhere could deadlock.
void LearningService::finishWrites() {
    std::lock_guard files(fileLock_);
    std::optional<Write> write;
    {
        std::lock_guard guard(lock_);
        write = std::exchange(pendingWrite_, std::nullopt);
    }
    if (!write)
        return;
    // When both are asked for, the erase comes first, or it would remove the record just saved.
    if (write->erase)
        store_->erase();
    if (!write->data)
        return;
    if (!store_->save(*write->data))
        return;
    log_.error("Saving habits failed; will retry at the next change");
    std::lock_guard guard(lock_);
    // Unless a newer write was handed over meanwhile, the record is still to be saved.
    if (write->sequence == writes_) {
        dirty_ = true;
        // With the earlier time back, the next change is not held up by a save that did not
        // succeed.
        lastSave_ = write->lastSaveBefore;
    }
}

void LearningService::notifyChange() {
    ChangeHandler handler;
    {
        std::lock_guard guard(lock_);
        // Calling a copy keeps the handler alive through the call even if another thread replaces
        // it meanwhile.
        handler = changeHandler_;
    }
    if (handler)
        handler();
}

} // namespace ferrow
