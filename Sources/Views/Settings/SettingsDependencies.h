#pragma once

#include "Foundation/Subject.h"

#include <functional>

namespace palem {
class LoginItemManaging;
}

namespace ferrow {

namespace platform {
class MainQueue;
}

class AppListing;
class AppRouting;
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
    // The learning service, and its learned-data change signal on the main thread (the Rules and
    // Learning panes' refresh).
    LearningService& learning;
    platform::PassthroughSubject<void>* learningChanges = nullptr;
};

} // namespace ferrow
