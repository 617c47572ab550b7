#pragma once

#include "Engine/Settings/SettingsChoice.h"
#include "Engine/Settings/SettingsPaneModel.h"
#include "Helpers/Palem/LoginItemManaging.h"
#include "Helpers/Palem/PalemShortcut.h"
#include "Models/SwitcherConfig.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace ferrow {

// The General pane: launch at login, the switchers with their scopes and shortcuts, the show
// delay, and the reset of every setting but the pins and the rules. Main thread only.
class GeneralSettingsModel final : public SettingsPaneModel {
public:
    // The store, the login item and the refresh signal must outlive the model.
    struct Dependencies {
        SettingsStore& settings;
        palem::LoginItemManaging& loginItem;
        // True while a shortcut field of the pane records, so no switcher shortcut answers and
        // the desktop's own switcher stays off; the recorders call it directly.
        std::function<void(bool)> setRecordingShortcut{};
        platform::PassthroughSubject<void>* refresh = nullptr;
    };

    // One switcher as its row shows it, computed from the settings on each read.
    struct SwitcherRow {
        platform::UUID id;
        // The prefix of the row's control identifiers.
        std::string stem;
        std::string title;
        std::string subtitle;
        // Built-ins keep their scope and cannot be removed.
        bool isBuiltIn = false;
        SwitcherScope scope = SwitcherScope::allWindows;
        std::optional<palem::PalemShortcut> shortcut;
        std::optional<palem::PalemShortcut> defaultShortcut;
        friend bool operator==(const SwitcherRow&, const SwitcherRow&) = default;
    };

    explicit GeneralSettingsModel(Dependencies dependencies);

    static const std::vector<SettingsChoice<ShowDelay>>& showDelayChoices();
    static const std::vector<SettingsChoice<SwitcherScope>>& scopeChoices();
    // The built-ins' default shortcuts and their Shift forms, which the recorder's reserved
    // list names but the switchers take over from the desktop.
    static const std::unordered_set<palem::PalemShortcut>& allowedShortcuts();
    // Names a switcher in its row and in the answer of usedBy.
    static std::string switcherTitle(SwitcherScope scope);
    static std::string switcherSubtitle(SwitcherScope scope);
    static bool isBuiltIn(const platform::UUID& id);

    bool launchAtLogin() const { return launchAtLogin_; }
    const std::optional<std::string>& loginError() const { return loginError_; }
    const std::function<void(bool)>& setRecordingShortcut() const { return setRecordingShortcut_; }

    // Every assignment announces, also of an equal value.
    void setLaunchAtLogin(bool enabled);
    // Reads the login item again, as when the pane comes on screen; the error stays.
    void refreshLaunchAtLogin();

    std::vector<SwitcherRow> switcherRows() const;
    // The note under the show-delay picker, for the stored delay.
    std::string showDelayNote() const;
    // The footnote of the switcher list, naming the built-in shortcut as the keys read here.
    static std::string takeoverNote();

    void addSwitcher();
    // Built-ins and unknown ids are left alone.
    void removeSwitcher(const platform::UUID& id);
    // Refuses, quietly, a shortcut another switcher has exactly; none always passes.
    void setShortcut(std::optional<Shortcut> shortcut, const platform::UUID& id);
    void setScope(SwitcherScope scope, const platform::UUID& id);
    // The title of another switcher on the same key and modifiers, Shift ignored on both sides.
    std::optional<std::string> usedBy(const palem::PalemShortcut& shortcut,
                                      const platform::UUID& excluding) const;
    std::optional<palem::PalemShortcut> defaultShortcut(const SwitcherConfig& switcher) const;
    Binding<std::optional<palem::PalemShortcut>> shortcutBinding(const platform::UUID& id);
    // A switcher that is gone reads as the current-Space scope.
    Binding<SwitcherScope> scopeBinding(const platform::UUID& id);

    // Two changes when pins or rules were set: the defaults, then the pins and rules restored.
    void resetToDefaults();

private:
    std::optional<SwitcherConfig> switcher(const platform::UUID& id) const;
    void updateSwitcher(const platform::UUID& id,
                        const std::function<void(SwitcherConfig&)>& change);
    template <typename T> void assign(T& field, T value);
    void checkThread() const;

    palem::LoginItemManaging& loginItem_;
    std::function<void(bool)> setRecordingShortcut_;
    bool launchAtLogin_;
    std::optional<std::string> loginError_;
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
