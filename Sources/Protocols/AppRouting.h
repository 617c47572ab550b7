#pragma once

#include "Models/AppRule.h"
#include "Models/SettingsEnums.h"

#include <memory>
#include <optional>
#include <utility>

namespace ferrow {

// Opens the application's own windows and the system's privacy panes for views and models that
// do not know the application delegate. Main thread only; nothing reports a failure. Callers
// other than the settings window hold the implementer weakly, through WeakAppRouting.
class AppRouting {
public:
    virtual ~AppRouting() = default;

    // Brings the settings window to the front on `section`. Without one, a window already visible
    // keeps its section; a new one opens on General. Ends an active switch session as cancelled.
    virtual void openSettings(std::optional<SettingsSection> section) = 0;
    // Brings the one onboarding window to the front.
    virtual void openOnboarding() = 0;
    // Requests access, then opens the privacy pane a moment later.
    virtual void openScreenRecordingSettings() = 0;
    // Requests access with the system prompt and opens the privacy pane at once.
    virtual void openAccessibilitySettings() = 0;
    // Opens the privacy pane; requests nothing.
    virtual void openAutomationSettings() = 0;
    // Opens a new settings window on Rules editing `rule` (none: a blank new rule). Ends an
    // active switch session as cancelled.
    virtual void editRule(std::optional<AppRule> rule) = 0;
};

// A router held weakly: once the implementer is gone every call does nothing.
class WeakAppRouting final : public AppRouting {
public:
    WeakAppRouting() = default;
    explicit WeakAppRouting(std::weak_ptr<AppRouting> router) : router_(std::move(router)) {}

    void openSettings(std::optional<SettingsSection> section) override {
        if (auto router = router_.lock())
            router->openSettings(section);
    }
    void openOnboarding() override {
        if (auto router = router_.lock())
            router->openOnboarding();
    }
    void openScreenRecordingSettings() override {
        if (auto router = router_.lock())
            router->openScreenRecordingSettings();
    }
    void openAccessibilitySettings() override {
        if (auto router = router_.lock())
            router->openAccessibilitySettings();
    }
    void openAutomationSettings() override {
        if (auto router = router_.lock())
            router->openAutomationSettings();
    }
    void editRule(std::optional<AppRule> rule) override {
        if (auto router = router_.lock())
            router->editRule(std::move(rule));
    }

private:
    std::weak_ptr<AppRouting> router_;
};

} // namespace ferrow
