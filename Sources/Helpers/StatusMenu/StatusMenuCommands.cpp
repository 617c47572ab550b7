/*
 * Links the status menu to the running application in both directions. input takes a snapshot of
 * settings, permissions and takeover state for StatusMenuModel to lay out, and perform turns the
 * tag of the chosen entry back into a call on the router, the takeover controller or the settings.
 * Nothing is cached between the two, so a toggle acts on the state at the moment of the choice,
 * not on the one the menu displayed.
 */
#include "Helpers/StatusMenu/StatusMenuCommands.h"

#include "Foundation/MainQueue.h"
#include "Protocols/AppRouting.h"
#include "Protocols/SystemStateReading.h"
#include "Store/SettingsStore.h"

namespace ferrow {

using Command = StatusMenuModel::Command;

StatusMenuCommands::StatusMenuCommands(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

MenuBarIconState StatusMenuCommands::iconState(TakeoverController::State state) {
    switch (state) {
    case TakeoverController::State::answering:
        return MenuBarIconState::on;
    case TakeoverController::State::paused:
        return MenuBarIconState::paused;
    case TakeoverController::State::noAccessibility:
        return MenuBarIconState::needsAccessibility;
    case TakeoverController::State::secureInput:
        return MenuBarIconState::secureInput;
    }
    // Reached only with a value outside the enum, since the switch covers each named state.
    return MenuBarIconState::paused;
}

StatusMenuModel::Input StatusMenuCommands::input() const {
    // One copy of the settings serves the whole snapshot, so its fields agree with each other.
    const auto settings = dependencies_.settings.current();
    // Asked in this order and only as far as needed: the permission and secure-input checks
    // reach the system.
    const bool canShow = settings.hasCompletedOnboarding &&
                         dependencies_.permissions.current().accessibility &&
                         !dependencies_.secureInput.isSecureInputEnabled();
    // The order follows the members of Input, which is filled by position: a field added there in
    // the middle must be added here at the same place.
    return {iconState(dependencies_.takeover.state()),
            settings.hasCompletedOnboarding,
            settings.learnFromSwitching,
            settings.switchers,
            canShow,
            dependencies_.takeover.cannotReplaceNativeSwitcher() ? dependencies_.unbindByHand
                                                                 : std::string()};
}

void StatusMenuCommands::perform(int tag) {
    // The tag is checked before the cast to a command, so a stray number from the menu ends here.
    if (auto command = StatusMenuModel::command(tag))
        perform(*command);
}

void StatusMenuCommands::perform(Command command) {
    switch (command) {
    case Command::showSwitcher:
        // After the menu has closed, so that the switcher is not opened under it.
        dependencies_.mainQueue.post([alive = std::weak_ptr<int>(alive_), this] {
            // The job captures a bare this, so the weak pointer has to be tested before any member
            // is touched. The callback may also be empty, in which case the entry does nothing.
            if (alive.lock() && dependencies_.showSwitcher)
                dependencies_.showSwitcher();
        });
        return;
    case Command::togglePause:
        return togglePause();
    case Command::toggleLearning:
        return toggleLearning();
    case Command::openAccessibility:
        // The router asks for access with the system prompt, then opens the pane.
        return dependencies_.router.openAccessibilitySettings();
    case Command::finishSetup:
        return dependencies_.router.openOnboarding();
    case Command::settings:
        return dependencies_.router.openSettings(std::nullopt);
    case Command::about:
        return dependencies_.router.openSettings(SettingsSection::about);
    case Command::quit:
        if (dependencies_.terminate)
            dependencies_.terminate();
        return;
    }
}

void StatusMenuCommands::togglePause() {
    auto& takeover = dependencies_.takeover;
    // Flips the value read now, so Pause and Resume can share one command. The refresh comes after
    // the change so that it works with the new value.
    takeover.setPaused(!takeover.isPaused());
    takeover.refresh();
}

void StatusMenuCommands::toggleLearning() {
    // The flip happens inside update, on the settings it passes in, rather than on a copy read
    // earlier.
    dependencies_.settings.update([](FerrowSettings& settings) {
        settings.learnFromSwitching = !settings.learnFromSwitching;
    });
}

} // namespace ferrow
