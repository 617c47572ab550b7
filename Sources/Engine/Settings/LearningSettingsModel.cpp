#include "Engine/Settings/LearningSettingsModel.h"

#include "Engine/Learning/LearningService.h"
#include "Foundation/DispatchQueue.h"
#include "Protocols/AppListing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace ferrow {

namespace {

// A stored file may hold any counts: a share is held within 0 to 1 and a count at 0 or more.
double share(std::int64_t part, std::int64_t whole) {
    if (whole < 1)
        return 0;
    return std::clamp(double(part) / double(whole), 0.0, 1.0);
}

// Halves away from zero, as every number the panes show.
long long whole(double value) {
    return std::llround(value);
}

std::string withoutAppSuffix(std::string name) {
    static constexpr std::string_view suffix = ".app";
    for (auto at = name.find(suffix); at != std::string::npos; at = name.find(suffix, at))
        name.erase(at, suffix.size());
    return name;
}

} // namespace

LearningSettingsModel::LearningSettingsModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings, dependencies.refresh),
      learning_(dependencies.learning), appList_(dependencies.appList),
      installedName_(std::move(dependencies.installedName)),
      onMain_(std::move(dependencies.onMain)),
      worker_(std::make_unique<platform::SerialDispatchQueue>("com.ferrow.learning.forget")) {}

LearningSettingsModel::~LearningSettingsModel() {
    // The hand-overs still posted to the main thread now do nothing; once the worker has
    // forgotten those it was given, the pairs left are theirs, and are forgotten here instead
    // so that they do not come back at the next launch.
    *alive_ = false;
    worker_->sync([] {});
    std::set<AppPair> waiting;
    {
        std::lock_guard guard(forgettingLock_);
        waiting = std::exchange(forgetting_, {});
    }
    if (!waiting.empty())
        worker_->async([this, waiting = std::move(waiting)] {
            for (const auto& pair : waiting)
                learning_.forget(pair);
        });
    worker_.reset();
}

std::string LearningSettingsModel::weekTitle(const WeekAccuracy& week) {
    if (week.shown < 1)
        return "No suggestions were shown this week yet";
    return "Suggestions were right " + std::to_string(whole(share(week.hits, week.shown) * 10)) +
           " times out of 10";
}

std::string LearningSettingsModel::weekSwitches(const WeekAccuracy& week) {
    const auto switches = std::max<std::int64_t>(week.switches, 0);
    return std::to_string(switches) + (switches == 1 ? " switch" : " switches");
}

double LearningSettingsModel::weekFraction(const WeekAccuracy& week) {
    return share(week.hits, week.shown);
}

std::string LearningSettingsModel::percentText(double probability) {
    return std::to_string(whole(probability * 100)) + "%";
}

WeekAccuracy LearningSettingsModel::week() const {
    return learning_.week();
}

std::string LearningSettingsModel::weekTitle() const {
    return weekTitle(week());
}

std::string LearningSettingsModel::weekSwitches() const {
    return weekSwitches(week());
}

double LearningSettingsModel::weekFraction() const {
    return weekFraction(week());
}

std::vector<LearningSettingsModel::HabitRow> LearningSettingsModel::habits() const {
    // Room for the rows being forgotten, which the service may still hold.
    std::set<AppPair> forgetting;
    {
        std::lock_guard guard(forgettingLock_);
        forgetting = forgetting_;
    }
    const auto learned =
        learning_.learnedHabits(habitLimit + static_cast<std::int64_t>(forgetting.size()));
    std::vector<HabitRow> rows;
    for (const auto& habit : learned) {
        if (forgetting.contains(habit.pair))
            continue;
        if (static_cast<std::int64_t>(rows.size()) == habitLimit)
            break;
        // Outside the service's lock: the lookup may read files.
        rows.push_back({.pair = habit.pair,
                        .from = named(habit.pair.from),
                        .to = named(habit.pair.to),
                        .percent = percentText(habit.probability)});
    }
    return rows;
}

void LearningSettingsModel::loadApps() {
    checkThread();
    if (!appList_ || !onMain_)
        return;
    appList_->installedApps([onMain = onMain_, alive = std::weak_ptr<bool>(alive_),
                             this](std::vector<InstalledApp> apps) {
        onMain([this, alive, apps = std::move(apps)] {
            const auto living = alive.lock();
            if (!living || !*living)
                return;
            std::unordered_map<std::string, std::string> names;
            for (const auto& installed : apps)
                names.try_emplace(installed.app.bundleID, installed.app.name);
            objectWillChange.send();
            names_ = std::move(names);
        });
    });
}

void LearningSettingsModel::forget(const AppPair& pair) {
    checkThread();
    {
        std::lock_guard guard(forgettingLock_);
        if (!forgetting_.insert(pair).second)
            return;
    }
    objectWillChange.send();
    // The service writes the file inside forget when a save is due: never on this thread. It
    // is handed over after the redraw that drops the row, so that redraw never waits for the
    // service's copy of the record.
    auto handOver = [this, pair, alive = std::weak_ptr<bool>(alive_)] {
        const auto living = alive.lock();
        if (!living || !*living || !isForgetting(pair))
            return;
        worker_->async([this, pair, alive] {
            learning_.forget(pair);
            {
                std::lock_guard guard(forgettingLock_);
                forgetting_.erase(pair);
            }
            // The rows the service had kept for the pair (its app's other targets) change too.
            if (onMain_)
                onMain_([this, alive] {
                    const auto living = alive.lock();
                    if (living && *living)
                        objectWillChange.send();
                });
        });
    };
    if (onMain_)
        onMain_(std::move(handOver));
    else
        handOver();
}

bool LearningSettingsModel::isForgetting(const AppPair& pair) const {
    std::lock_guard guard(forgettingLock_);
    return forgetting_.contains(pair);
}

void LearningSettingsModel::forgetEverything() {
    checkThread();
    // A forgetting not yet handed over is dropped, and one under way is waited for: either
    // would otherwise write the file again after the erase.
    {
        std::lock_guard guard(forgettingLock_);
        forgetting_.clear();
    }
    waitForForgetting();
    learning_.forgetEverything();
    objectWillChange.send();
}

void LearningSettingsModel::waitForForgetting() {
    worker_->sync([] {});
}

AppRef LearningSettingsModel::named(const std::string& bundleID) const {
    if (const auto found = names_.find(bundleID); found != names_.end())
        return {bundleID, found->second};
    if (installedName_)
        if (auto name = installedName_(bundleID))
            return {bundleID, withoutAppSuffix(std::move(*name))};
    return {bundleID, bundleID};
}

void LearningSettingsModel::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "LearningSettingsModel is main-thread only");
}

} // namespace ferrow
