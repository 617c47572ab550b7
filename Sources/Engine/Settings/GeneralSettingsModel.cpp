/*
 * Turns the stored switchers and the system's login item into what a settings pane shows, and
 * writes the pane's edits back. Switcher data is not cached here: rows, bindings and conflict
 * checks read the store on each call, and edits find their switcher by id, so an id that is gone
 * changes nothing. The login item differs: its state and last error live in fields, which assign
 * announces and replaces. Shortcuts are converted where they pass between the store's type and the
 * recorder's.
 */
#include "Engine/Settings/GeneralSettingsModel.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace ferrow {

namespace {

using palem::PalemShortcut;

constexpr std::uint16_t tabKey = 48;
constexpr std::uint16_t backtickKey = 50;

// The two types share their key codes and modifier bits.
PalemShortcut toPalemShortcut(const Shortcut& shortcut) {
    return {shortcut.keyCode, PalemShortcut::Modifiers(shortcut.modifiers.rawValue)};
}

Shortcut toShortcut(const PalemShortcut& shortcut) {
    return {shortcut.keyCode, ModifierSet(shortcut.modifiers.rawValue)};
}

// The key-label layer's name for the built-in switcher's shortcut: "Alt+Tab".
std::string commandTab() {
    return PalemShortcut{tabKey, PalemShortcut::Modifiers::command}.compactDescription();
}

} // namespace

// launchAtLogin_ is read through loginItem_, which the class declares earlier and so binds first.
// Fields initialise in declaration order, so moving launchAtLogin_ above it would call through an
// unbound reference.
GeneralSettingsModel::GeneralSettingsModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings, dependencies.refresh),
      loginItem_(dependencies.loginItem),
      setRecordingShortcut_(std::move(dependencies.setRecordingShortcut)),
      launchAtLogin_(loginItem_.isEnabled()) {}

const std::vector<SettingsChoice<ShowDelay>>& GeneralSettingsModel::showDelayChoices() {
    static const std::vector<SettingsChoice<ShowDelay>> choices{
        {ShowDelay::immediately, "Immediately"},
        {ShowDelay::shortHold, "After a short hold"},
        {ShowDelay::longerHold, "After a longer hold"},
    };
    return choices;
}

const std::vector<SettingsChoice<SwitcherScope>>& GeneralSettingsModel::scopeChoices() {
    static const std::vector<SettingsChoice<SwitcherScope>> choices{
        {SwitcherScope::allWindows, "All windows"},
        {SwitcherScope::currentApp, "This app"},
        {SwitcherScope::currentSpace, "This Space"},
    };
    return choices;
}

const std::unordered_set<PalemShortcut>& GeneralSettingsModel::allowedShortcuts() {
    using Modifiers = PalemShortcut::Modifiers;
    static const std::unordered_set<PalemShortcut> allowed{
        {tabKey, Modifiers::command},
        {backtickKey, Modifiers::command},
        {tabKey, Modifiers{Modifiers::shift, Modifiers::command}},
        {backtickKey, Modifiers{Modifiers::shift, Modifiers::command}},
    };
    return allowed;
}

std::string GeneralSettingsModel::switcherTitle(SwitcherScope scope) {
    // Without a default label, a compiler with switch warnings on points here when a scope is
    // added. The last case breaks to the return below, which also gives a value outside the
    // enumerators a title.
    switch (scope) {
    case SwitcherScope::allWindows:
        return "Switch windows";
    case SwitcherScope::currentApp:
        return "Windows of this app";
    case SwitcherScope::currentSpace:
        break;
    }
    return "Windows of this Space";
}

std::string GeneralSettingsModel::switcherSubtitle(SwitcherScope scope) {
    switch (scope) {
    case SwitcherScope::allWindows:
        return "Every window, in your order";
    case SwitcherScope::currentApp:
        return "Only the app you are in";
    case SwitcherScope::currentSpace:
        break;
    }
    return "Only the Space you are on";
}

// Only the id counts, so a built-in whose shortcut was changed or cleared is still a built-in.
bool GeneralSettingsModel::isBuiltIn(const platform::UUID& id) {
    const auto& builtIns = SwitcherConfig::defaults();
    return std::any_of(builtIns.begin(), builtIns.end(),
                       [&](const SwitcherConfig& builtIn) { return builtIn.id == id; });
}

void GeneralSettingsModel::setLaunchAtLogin(bool enabled) {
    checkThread();
    const auto failure = loginItem_.setEnabled(enabled);
    // A success passes nullopt and so clears the message of an earlier failure. Both arms have to
    // give the field's exact type, because assign deduces T from the field and the value alike.
    assign(loginError_, failure
                            ? std::optional<std::string>("Couldn\u2019t change Launch at Login: " +
                                                         failure->description)
                            : std::nullopt);
    // After a failure too: the switch shows what the login item really is.
    assign(launchAtLogin_, loginItem_.isEnabled());
}

void GeneralSettingsModel::refreshLaunchAtLogin() {
    checkThread();
    assign(launchAtLogin_, loginItem_.isEnabled());
}

std::vector<GeneralSettingsModel::SwitcherRow> GeneralSettingsModel::switcherRows() const {
    std::vector<SwitcherRow> rows;
    for (const auto& switcher : settings().switchers) {
        const bool builtIn = isBuiltIn(switcher.id);
        // Taken from the id, not the scope, so the identifiers of a row's controls stay the same
        // when its scope is changed. The all-windows built-in gets
        // "settings.general.switcher.allWindows", while an added switcher ends in its UUID.
        std::string key = switcher.id == SwitcherConfig::allWindowsID() ? "allWindows"
                          : switcher.id == SwitcherConfig::currentAppID()
                              ? "currentApp"
                              : switcher.id.uuidString();
        rows.push_back({
            .id = switcher.id,
            .stem = "settings.general.switcher." + key,
            .title = switcherTitle(switcher.scope),
            .subtitle = switcherSubtitle(switcher.scope),
            .isBuiltIn = builtIn,
            .scope = switcher.scope,
            .shortcut = switcher.shortcut ? std::optional(toPalemShortcut(*switcher.shortcut))
                                          : std::nullopt,
            .defaultShortcut = defaultShortcut(switcher),
        });
    }
    return rows;
}

std::string GeneralSettingsModel::showDelayNote() const {
    // Only the immediate delay has its own text; both holds share the one below.
    if (store().snapshot()->showDelay == ShowDelay::immediately)
        return "The panel shows as soon as you press " + commandTab() +
               ". A quick tap still goes straight to your previous window.";
    return "A quick tap of " + commandTab() +
           " goes straight to your previous window with no panel, as on the desktop today.";
}

std::string GeneralSettingsModel::takeoverNote() {
    return commandTab() + " takes over from the desktop\u2019s own switcher. That one comes back "
                          "by itself whenever Ferrow is paused or not running.";
}

void GeneralSettingsModel::addSwitcher() {
    checkThread();
    // A fresh random id keeps the new switcher apart from the built-ins, so removeSwitcher accepts
    // it. With no shortcut it cannot clash with another switcher until setShortcut gives it one.
    SwitcherConfig added{platform::UUID::random(), SwitcherScope::currentSpace, std::nullopt};
    store().update([&](FerrowSettings& settings) { settings.switchers.push_back(added); });
}

void GeneralSettingsModel::removeSwitcher(const platform::UUID& id) {
    checkThread();
    if (!switcher(id) || isBuiltIn(id))
        return;
    store().update([&](FerrowSettings& settings) {
        std::erase_if(settings.switchers,
                      [&](const SwitcherConfig& switcher) { return switcher.id == id; });
    });
}

void GeneralSettingsModel::setShortcut(std::optional<Shortcut> shortcut, const platform::UUID& id) {
    checkThread();
    if (!switcher(id))
        return;
    // Clearing skips the search on purpose: two empty optionals compare equal, so a second
    // switcher without a shortcut would otherwise count as a clash and block the clearing.
    if (shortcut) {
        const auto switchers = settings().switchers;
        const bool taken = std::any_of(switchers.begin(), switchers.end(), [&](const auto& other) {
            // The switcher's own entry is left out, so setting the shortcut it already has passes.
            // Modifiers must match in full: with Command+Tab on another switcher,
            // Shift+Command+Tab is accepted here, although usedBy reports it.
            return other.id != id && other.shortcut == shortcut;
        });
        if (taken)
            return;
    }
    updateSwitcher(id, [&](SwitcherConfig& switcher) { switcher.shortcut = shortcut; });
}

void GeneralSettingsModel::setScope(SwitcherScope scope, const platform::UUID& id) {
    checkThread();
    updateSwitcher(id, [&](SwitcherConfig& switcher) { switcher.scope = scope; });
}

std::optional<std::string> GeneralSettingsModel::usedBy(const PalemShortcut& shortcut,
                                                        const platform::UUID& excluding) const {
    // Shift is removed here and from each stored shortcut below. Asked about Shift+Command+Tab,
    // this leaves Command, which matches a switcher stored as Command+Tab. The first match in list
    // order gives the title.
    const ModifierSet asked = ModifierSet(shortcut.modifiers.rawValue) - ModifierSet::shift;
    for (const auto& switcher : settings().switchers) {
        if (switcher.id == excluding || !switcher.shortcut)
            continue;
        if (switcher.shortcut->keyCode == shortcut.keyCode &&
            switcher.shortcut->modifiers - ModifierSet::shift == asked)
            return switcherTitle(switcher.scope);
    }
    return std::nullopt;
}

std::optional<PalemShortcut>
GeneralSettingsModel::defaultShortcut(const SwitcherConfig& switcher) const {
    // Matched by id, so the result is the shipped shortcut whatever the switcher has now. An added
    // switcher matches no built-in and gets none.
    for (const auto& builtIn : SwitcherConfig::defaults())
        if (builtIn.id == switcher.id && builtIn.shortcut)
            return toPalemShortcut(*builtIn.shortcut);
    return std::nullopt;
}

SettingsPaneModel::Binding<std::optional<PalemShortcut>>
GeneralSettingsModel::shortcutBinding(const platform::UUID& id) {
    // Both closures hold the id and look the switcher up on every call, so the binding stays
    // usable after edits and removal: a missing switcher reads as no shortcut and a write to it is
    // dropped. When setShortcut refuses a value, the next read still gives the old one. They also
    // capture this, so the binding must not be used after the model is gone.
    return {[this, id]() -> std::optional<PalemShortcut> {
                const auto found = switcher(id);
                if (!found || !found->shortcut)
                    return std::nullopt;
                return toPalemShortcut(*found->shortcut);
            },
            [this, id](std::optional<PalemShortcut> value) {
                setShortcut(value ? std::optional(toShortcut(*value)) : std::nullopt, id);
            }};
}

SettingsPaneModel::Binding<SwitcherScope>
GeneralSettingsModel::scopeBinding(const platform::UUID& id) {
    return {[this, id] {
                const auto found = switcher(id);
                // The picker needs some value even after the switcher was removed; the fallback is
                // only shown, as setScope stores nothing for an unknown id.
                return found ? found->scope : SwitcherScope::currentSpace;
            },
            [this, id](SwitcherScope scope) { setScope(scope, id); }};
}

void GeneralSettingsModel::resetToDefaults() {
    checkThread();
    // Pins and rules are copied out before the reset, which would otherwise leave nothing to put
    // back. The update below overwrites just these two fields and keeps the other defaults.
    const auto pins = settings().pins;
    const auto rules = settings().rules;
    // The store keeps a finished onboarding finished, so the next start opens no onboarding.
    store().resetToDefaults();
    store().update([&](FerrowSettings& settings) {
        settings.pins = pins;
        settings.rules = rules;
    });
}

std::optional<SwitcherConfig> GeneralSettingsModel::switcher(const platform::UUID& id) const {
    // Kept in a local for the whole loop: before C++23, a range-for directly over
    // store().snapshot()->switchers would not keep a returned temporary alive. The match goes back
    // as a copy, so callers hold nothing inside the snapshot.
    const auto snapshot = store().snapshot();
    for (const auto& switcher : snapshot->switchers)
        if (switcher.id == id)
            return switcher;
    return std::nullopt;
}

void GeneralSettingsModel::updateSwitcher(const platform::UUID& id,
                                          const std::function<void(SwitcherConfig&)>& change) {
    // An id no switcher has leaves the copy equal, so the store announces and writes nothing.
    store().update([&](FerrowSettings& settings) {
        // The search runs inside the update, on the very settings being changed, so change never
        // gets a switcher from an older snapshot. It is called at most once, for the first match.
        const auto found =
            std::find_if(settings.switchers.begin(), settings.switchers.end(),
                         [&](const SwitcherConfig& switcher) { return switcher.id == id; });
        if (found != settings.switchers.end())
            change(*found);
    });
}

// The signal goes out before the field changes, so a listener that reads at once still sees the
// old value. The template can be defined in this source file because it is private and its callers
// are all here.
template <typename T> void GeneralSettingsModel::assign(T& field, T value) {
    objectWillChange.send();
    field = std::move(value);
}

// Compares with the thread that made the model, so the model has to be constructed on the main
// thread for the check to mean what its message says.
void GeneralSettingsModel::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "GeneralSettingsModel is main-thread only");
}

} // namespace ferrow
