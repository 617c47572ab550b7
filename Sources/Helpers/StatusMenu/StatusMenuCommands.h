#pragma once

#include "Engine/Switcher/TakeoverController.h"
#include "Helpers/StatusMenu/StatusMenuModel.h"

#include <functional>
#include <memory>
#include <string>

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow {

class AppRouting;
class PermissionChecking;
class SecureInputChecking;
class SettingsStore;

// Gathers what the status menu shows and carries out the entry chosen in it. Main thread only.
class StatusMenuCommands {
public:
    struct Dependencies {
        SettingsStore& settings;
        TakeoverController& takeover;
        const PermissionChecking& permissions;
        const SecureInputChecking& secureInput;
        AppRouting& router;
        // Posted jobs wait here; the queue must outlive this object.
        platform::MainQueue& mainQueue;
        // Opens the all-windows switcher, if it may be opened now.
        std::function<void()> showSwitcher;
        // Ends the application.
        std::function<void()> terminate;
        // Shown while Alt-Tab cannot be replaced: what the user has to unbind by hand.
        std::string unbindByHand = {};
    };

    explicit StatusMenuCommands(Dependencies dependencies);
    StatusMenuCommands(const StatusMenuCommands&) = delete;
    StatusMenuCommands& operator=(const StatusMenuCommands&) = delete;

    StatusMenuModel::Input input() const;

    // A tag that names no command does nothing.
    void perform(int tag);
    void perform(StatusMenuModel::Command command);

    // What the status item shows for a takeover state.
    static MenuBarIconState iconState(TakeoverController::State state);

private:
    void togglePause();
    void toggleLearning();

    Dependencies dependencies_;
    // Jobs still queued hold this weakly and do nothing once this object is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace ferrow
