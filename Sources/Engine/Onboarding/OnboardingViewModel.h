#pragma once

#include "Foundation/Subject.h"
#include "Models/SettingsEnums.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace ferrow::platform {
class DispatchWorkItem;
class MainQueue;
} // namespace ferrow::platform

namespace ferrow {

class AppRouting;
class PermissionChecking;
class SettingsStore;

// The first-run window's state: the step on screen, the two grants, and the three first choices
// (modifier, order, style), which reach the settings only when the user finishes. While the
// permission step is shown it re-reads the grants once a second. Main thread only.
class OnboardingViewModel {
public:
    enum class Step { welcome, features, permissions, setup, complete };
    static constexpr int stepCount = 5;
    // None outside 0 to 4.
    static std::optional<Step> stepFromRawValue(int rawValue);

    // The store and the permission service must outlive the model; the queue paces the poll.
    struct Dependencies {
        SettingsStore& settings;
        PermissionChecking& permissions;
        std::weak_ptr<AppRouting> router;
        platform::MainQueue& mainQueue;
        std::function<void()> onFinish;
    };

    static constexpr auto pollInterval = std::chrono::seconds(1);

    explicit OnboardingViewModel(Dependencies dependencies);
    OnboardingViewModel(const OnboardingViewModel&) = delete;
    OnboardingViewModel& operator=(const OnboardingViewModel&) = delete;
    // Cancels a pending poll, so that nothing wakes up for a model that is gone.
    ~OnboardingViewModel();

    // Sent before any published property changes.
    platform::PassthroughSubject<void> objectWillChange;

    Step step() const { return step_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }
    bool screenRecordingGranted() const { return screenRecordingGranted_; }
    bool usesCommandTab() const { return usesCommandTab_; }
    ArrangeMode arrange() const { return arrange_; }
    SwitcherStyle style() const { return style_; }
    // Absent once the router is gone; callers then do nothing.
    std::shared_ptr<AppRouting> router() const { return router_.lock(); }

    // Each announces only a real change.
    void setStep(Step step);
    void setUsesCommandTab(bool usesCommandTab);
    void setArrange(ArrangeMode arrange);
    void setStyle(SwitcherStyle style);

    void refreshPermissions();
    // At most one poll runs; the first re-read comes one interval after the start.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return pollItem_ != nullptr; }

    // Stops the poll, writes the choices in one change, marks onboarding done, then calls the
    // finish handler, also when the change altered nothing.
    void finish();

private:
    template <typename T> void assign(T& field, T value);
    void schedulePoll();
    void checkThread() const;

    SettingsStore& settings_;
    PermissionChecking& permissions_;
    std::weak_ptr<AppRouting> router_;
    platform::MainQueue& mainQueue_;
    std::function<void()> onFinish_;
    Step step_ = Step::welcome;
    bool accessibilityGranted_ = false;
    bool screenRecordingGranted_ = false;
    bool usesCommandTab_ = true;
    ArrangeMode arrange_ = ArrangeMode::adaptive;
    SwitcherStyle style_ = SwitcherStyle::previews;
    std::shared_ptr<platform::DispatchWorkItem> pollItem_;
    std::uint64_t pollGeneration_ = 0;
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
