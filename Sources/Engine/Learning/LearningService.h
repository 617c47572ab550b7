#pragma once

#include "Foundation/Calendar.h"
#include "Foundation/Log.h"
#include "Models/AppRule.h"
#include "Models/HabitData.h"
#include "Models/Suggestion.h"
#include "Models/WeekAccuracy.h"
#include "Protocols/DateProviding.h"
#include "Protocols/HabitStoring.h"
#include "Protocols/SettingsReading.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ferrow {

// The one live owner of the learned habits: counts switches between apps once the user stays,
// serves next-app suggestions, measures how often they are right and saves the record without
// writing too often. Every operation is thread-safe; the settings are read, the file is written
// and the change handler is called with the lock released, so a settings observer or the
// handler may call in and a reader never waits for the disk. A save or erase is made by the
// operation that asked for it, on its thread, before it returns; only such an operation waits
// for a write under way on another thread.
class LearningService {
public:
    using ChangeHandler = std::function<void()>;

    // Loads the record at once. A stored file that is of a newer version, or that exists but
    // cannot be read, is never overwritten until the user forgets everything.
    LearningService(std::unique_ptr<HabitStoring> store, const SettingsReading& settings,
                    const DateProviding& dateProvider, platform::Calendar calendar);

    LearningService(const LearningService&) = delete;
    LearningService& operator=(const LearningService&) = delete;

    // Nothing: no app is in front.
    void frontAppChanged(const std::optional<std::string>& bundleID);
    // At most three.
    std::vector<Suggestion> suggestions(const std::string& from);
    // Applies the rest rule now, then answers.
    bool isResting();
    void sessionEnded(bool shownSuggestions, bool choseSuggestion);
    void block(const AppPair& pair);
    void forget(const AppPair& pair);
    void forgetEverything();
    // Shut-down: settles the front app and saves whatever the throttle held back.
    void flush();

    bool hasLearnedEnough(const std::string& from) const;
    std::map<std::string, double> appUse() const;
    std::vector<LearnedHabit> learnedHabits(std::int64_t limit) const;
    std::vector<SuggestedRule> suggestedRules(const std::vector<AppRule>& existing) const;
    WeekAccuracy week() const;

    void setChangeHandler(ChangeHandler handler);

private:
    struct Front {
        std::string bundleID;
        Date since;
    };
    // The erase of the file and/or a save of a copy of the record, handed over under the lock
    // and made after it is released.
    struct Write {
        bool erase = false;
        std::optional<HabitData> data;
        std::uint64_t sequence = 0;
        std::optional<Date> lastSaveBefore;
    };

    bool settleLocked(Date now, bool learnFromSwitching);
    void saveLocked(Date now, bool force);
    bool restingLocked(Date now, bool restWhenOftenWrong);
    void saveIfDueLocked(Date now);
    // Changes the record under the lock, saves when due, then sends the change notice.
    // `onlyRowOf`: the app whose row alone the change touched, so the ranked habits are mended
    // rather than worked out again at the next reading.
    void update(const std::function<HabitData(Date, HabitData)>& change,
                const std::string* onlyRowOf = nullptr);
    // Makes the newest write handed over, if any; the lock must not be held. Called only by an
    // operation that handed one over, so that no other waits for the disk.
    void finishWrites();
    void notifyChange();

    std::unique_ptr<HabitStoring> store_;
    const SettingsReading& settings_;
    const DateProviding& dateProvider_;
    platform::Calendar calendar_;
    platform::Log log_{"com.ferrow.app", "Learning"};
    // One file operation at a time, always the newest handed over; taken before `lock_`.
    std::mutex fileLock_;
    mutable std::mutex lock_;
    HabitData data_;
    // Every learned habit of `data_`, ranked, once read: reading it means going through every
    // pair of a long history. Dropped whenever the counts or the blocked pairs change.
    mutable std::optional<std::vector<LearnedHabit>> habits_;
    std::optional<Write> pendingWrite_;
    std::uint64_t writes_ = 0;
    bool protectsFile_ = false;
    std::optional<Date> lastSave_;
    bool dirty_ = false;
    std::optional<Front> front_;
    std::optional<std::string> base_;
    ChangeHandler changeHandler_;
};

} // namespace ferrow
