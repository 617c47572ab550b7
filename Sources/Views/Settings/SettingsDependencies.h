#pragma once

#include "CoreFoundation/Value.h"
#include "Foundation/Calendar.h"
#include "Foundation/Subject.h"

#include <functional>
#include <optional>
#include <string>

namespace palem {
class LoginItemManaging;
class UpdaterService;
} // namespace palem

namespace ferrow {

namespace platform {
class MainQueue;
}

class AppListing;
class AppRouting;
class DateProviding;
class DisplayAccessibilityReading;
class LearningService;
class PermissionChecking;
class SettingsStore;

// The services a settings window is given, filled by the router each time it builds one. All
// outlive the window.
struct SettingsDependencies {
    SettingsStore& settings;
    PermissionChecking& permissions;
    palem::LoginItemManaging& loginItem;
    // The router that owns the window.
    AppRouting& router;
    // Tells the takeover that a shortcut recorder is (true) or is no longer (false) recording,
    // so no shortcut is answered meanwhile.
    std::function<void(bool)> setRecordingShortcut;
    // The app lists (Order and Windows panes): the installed apps, scanned off the main thread
    // and handed back through the main queue.
    const AppListing& appList;
    platform::MainQueue& mainQueue;
    // Updates: the application's updater, and whether this build may update itself with it.
    palem::UpdaterService& updater;
    bool isTeamSigned;
    // The learning service, and its learned-data change signal on the main thread (the Rules and
    // Learning panes' refresh).
    LearningService& learning;
    platform::PassthroughSubject<void>* learningChanges = nullptr;
    // about pane: the application's information dictionary; the date the copyright year comes
    // from (none: the system's) in its calendar; Reduce Motion (none: not reduced); and the one
    // way links leave the application (none: they open nothing).
    std::optional<platform::cf::Dictionary> bundleInfo = std::nullopt;
    const DateProviding* dateProvider = nullptr;
    platform::Calendar calendar = platform::Calendar::current();
    const DisplayAccessibilityReading* displayAccessibility = nullptr;
    std::function<void(const std::string&)> openURL = nullptr;
};

} // namespace ferrow
