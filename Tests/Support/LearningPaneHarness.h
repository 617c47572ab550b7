#pragma once

#include "Engine/Learning/LearningService.h"
#include "Engine/Settings/LearningSettingsModel.h"
#include "Store/JSONHabitStore.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/DateText.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"
#include "Tests/Support/ViewModelHarness.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ferrow::testing {

// The habit file of the data folder, noting the thread of every save.
class WatchedHabitStore final : public HabitStoring {
public:
    explicit WatchedHabitStore(std::filesystem::path folder) : file_(std::move(folder)) {}

    StoredHabits load() override { return file_.load(); }
    std::error_code save(const HabitData& data) override {
        {
            std::lock_guard guard(lock_);
            saveThreads_.push_back(std::this_thread::get_id());
        }
        return file_.save(data);
    }
    void erase() override { file_.erase(); }

    std::vector<std::thread::id> saveThreads() const {
        std::lock_guard guard(lock_);
        return saveThreads_;
    }

private:
    JSONHabitStore file_;
    mutable std::mutex lock_;
    std::vector<std::thread::id> saveThreads_;
};

// What the Learning pane stands on: a real settings store over counted in-memory defaults and
// the real learning service over a habit file crafted in a temporary data folder, at a fixed
// date in a fixed time zone.
struct LearningPaneHarness {
    // One learned transition and its (decayed) count.
    struct Habit {
        std::string from;
        std::string to;
        double count;
    };
    // One day's suggestion accuracy, `daysAgo` before today.
    struct Day {
        std::int64_t daysAgo;
        std::int64_t shown;
        std::int64_t hits;
        std::int64_t switches;
    };

    static inline const Date now = dateFrom("2024-06-05T15:00:00Z");

    LearningPaneHarness(const std::vector<Habit>& habits, const std::vector<Day>& days,
                        std::vector<AppPair> blocked = {}) {
        HabitData data = HabitData::fresh(now);
        for (const auto& habit : habits)
            data.transitions[habit.from][habit.to] = habit.count;
        const auto today = calendar.daysSince1970(now);
        for (const auto& day : days)
            data.samples.push_back({today - day.daysAgo, day.shown, day.hits, day.switches});
        data.blocked = std::move(blocked);
        if (!habits.empty() || !days.empty() || !data.blocked.empty())
            JSONHabitStore(folder.path()).save(data);
        auto watched = std::make_unique<WatchedHabitStore>(folder.path());
        store = watched.get();
        learning = std::make_unique<LearningService>(std::move(watched), settings, clock, calendar);
        learning->setChangeHandler([this] {
            std::lock_guard guard(noticesLock);
            ++notices;
        });
    }

    std::filesystem::path habitFile() const { return folder / JSONHabitStore::fileName; }
    // The learned transitions as the file holds them now; nothing when there is no file.
    std::optional<HabitData> onDisk() const {
        std::ifstream in(habitFile(), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::stringstream bytes;
        bytes << in.rdbuf();
        return decodeHabitData(bytes.str());
    }
    LearningSettingsModel::Dependencies dependencies() {
        return {.settings = settings,
                .learning = *learning,
                .appList = &appList,
                .installedName = [this](const std::string& bundleID) -> std::optional<std::string> {
                    const auto found = installedNames.find(bundleID);
                    if (found == installedNames.end())
                        return std::nullopt;
                    return found->second;
                },
                .onMain =
                    [this](LearningSettingsModel::Job job) {
                        std::lock_guard guard(mainJobsLock);
                        mainJobs.push_back(std::move(job));
                    },
                .refresh = &learningChanges};
    }
    // The jobs handed to the main thread so far, in order.
    void runMainJobs() {
        std::vector<LearningSettingsModel::Job> jobs;
        {
            std::lock_guard guard(mainJobsLock);
            jobs = std::exchange(mainJobs, {});
        }
        for (auto& job : jobs)
            job();
    }

    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    TemporaryDirectory folder;
    TestDateProvider clock{now};
    platform::Calendar calendar{"Europe/London"};
    // What the workspace names installed apps that the catalogue has not named yet.
    std::map<std::string, std::string> installedNames;
    FakeAppListing appList;
    // Jobs come from the catalogue's and the model's threads.
    std::mutex mainJobsLock;
    std::vector<LearningSettingsModel::Job> mainJobs;
    platform::PassthroughSubject<void> learningChanges;
    WatchedHabitStore* store = nullptr;
    std::mutex noticesLock;
    int notices = 0;
    // Last: it goes first, while its store and settings are still there.
    std::unique_ptr<LearningService> learning;
};

} // namespace ferrow::testing
