#pragma once

#include "Engine/Settings/SettingsPaneModel.h"
#include "Models/AppPair.h"
#include "Models/AppRef.h"
#include "Models/WeekAccuracy.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ferrow {

namespace platform {
class SerialDispatchQueue;
}

class AppListing;
class LearningService;

// The Learning pane: the three learning switches, this week's suggestion accuracy, the strongest
// learned habits with readable app names, and forgetting them. Every text and row is worked out
// afresh from the learning service on each read, so an announcement is all a redraw needs.
// Main thread only.
class LearningSettingsModel final : public SettingsPaneModel {
public:
    using Job = std::function<void()>;

    // Everything must outlive the model.
    struct Dependencies {
        SettingsStore& settings;
        LearningService& learning;
        // The installed apps, for the rows' names; none names apps by the lookup below alone.
        const AppListing* appList = nullptr;
        // The name of the installed app with this bundle identifier, asked for each row the
        // catalogue has not named; none, or nothing, leaves the identifier.
        std::function<std::optional<std::string>(const std::string& bundleID)> installedName{};
        // Runs a job on the main thread later; the catalogue answers on a thread of its own.
        std::function<void(Job)> onMain{};
        // The learned data changed; sent on the main thread.
        platform::PassthroughSubject<void>* refresh = nullptr;
    };

    // One learned habit as its row shows it.
    struct HabitRow {
        AppPair pair;
        AppRef from;
        AppRef to;
        // "67%".
        std::string percent;
        const AppPair& id() const { return pair; }
        friend bool operator==(const HabitRow&, const HabitRow&) = default;
    };

    // The most rows the pane lists.
    static constexpr std::int64_t habitLimit = 20;

    explicit LearningSettingsModel(Dependencies dependencies);
    // Forgets the pairs still waiting for the main thread, and waits for the forgetting.
    ~LearningSettingsModel() override;

    // This week's counts, as one reading for the texts below.
    WeekAccuracy week() const;
    // "Suggestions were right 3 times out of 10", or that none were shown.
    std::string weekTitle() const;
    // "7 switches", "1 switch".
    std::string weekSwitches() const;
    // Hits over shown, within 0 to 1; 0 when nothing was shown.
    double weekFraction() const;
    std::vector<HabitRow> habits() const;
    const std::unordered_map<std::string, std::string>& names() const { return names_; }

    // Asks the catalogue for the installed apps' names; on the answer, on the main thread,
    // replaces the names and announces. Nothing when there is no catalogue.
    void loadApps();

    // The row is gone at once. Once the main thread has redrawn, the service forgets the pair
    // on a thread of the model's own, where it writes the file when its throttle allows, then
    // tells of the change through the refresh signal.
    void forget(const AppPair& pair);
    // After any forgetting still under way: drops every habit and erases the habit file.
    // The settings are left alone.
    void forgetEverything();
    // Waits until every forgetting handed over has reached the service (those still waiting
    // for the main thread are not).
    void waitForForgetting();

    // The texts of one week's counts, for the pane and its tests.
    static std::string weekTitle(const WeekAccuracy& week);
    static std::string weekSwitches(const WeekAccuracy& week);
    static double weekFraction(const WeekAccuracy& week);
    // A probability as a whole percentage: 2/3 gives "67%".
    static std::string percentText(double probability);

private:
    AppRef named(const std::string& bundleID) const;
    bool isForgetting(const AppPair& pair) const;
    void checkThread() const;

    LearningService& learning_;
    const AppListing* appList_;
    std::function<std::optional<std::string>(const std::string&)> installedName_;
    std::function<void(Job)> onMain_;
    std::unordered_map<std::string, std::string> names_;
    // Pairs handed to the service and not yet forgotten there; the worker clears them.
    mutable std::mutex forgettingLock_;
    std::set<AppPair> forgetting_;
    std::thread::id thread_ = std::this_thread::get_id();
    // A late answer of the catalogue finds the model gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Last, so it drains first, while everything its jobs reach is still there.
    std::unique_ptr<platform::SerialDispatchQueue> worker_;
};

} // namespace ferrow
