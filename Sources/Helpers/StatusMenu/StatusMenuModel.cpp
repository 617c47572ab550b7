/*
 * Lays out the status menu from an Input alone, without asking the system or keeping state. The
 * constructor lets stateRow choose the header and up to two groups of entries, puts a separator
 * between the groups, and appends the entries common to all states. Titles and order are decided
 * here, while each entry carries only a command for its action. Equal inputs therefore give equal
 * models, which can be compared as values.
 */
#include "Helpers/StatusMenu/StatusMenuModel.h"

#include "Engine/Switcher/TakeoverController.h"
#include "Helpers/Palem/PalemShortcut.h"

#include <algorithm>

namespace ferrow {
namespace {

using Command = StatusMenuModel::Command;
using Item = StatusMenuModel::Item;
using Mark = StatusMenuModel::Mark;
using Row = StatusMenuModel::Row;

// Each phrase follows the shortcut text in keysLine, so it has to read on from it, as in "switches
// windows".
std::string scopeText(SwitcherScope scope) {
    switch (scope) {
    case SwitcherScope::allWindows:
        return "switches windows";
    case SwitcherScope::currentApp:
        return "within an app";
    case SwitcherScope::currentSpace:
        return "on this desktop";
    }
    return {};
}

// The window manager's own switcher: Command-Tab, that is Alt+Tab.
const Shortcut desktopSwitcherShortcut{48, ModifierSet::command};

// Rebuilds the shortcut as a PalemShortcut, passing the modifier bits on unchanged, so that the
// menu spells keys the way that type does.
std::string shortcutText(const Shortcut& shortcut) {
    return palem::PalemShortcut{shortcut.keyCode,
                                palem::PalemShortcut::Modifiers(shortcut.modifiers.rawValue)}
        .compactDescription();
}

// Stays in the menu in each state and is greyed out when the switcher cannot be shown, rather than
// left out.
Item show(const StatusMenuModel::Input& input) {
    return {"Show Switcher",       std::nullopt, Command::showSwitcher,
            input.canShowSwitcher, std::nullopt, ""};
}
// The subtitle tells beforehand what Alt+Tab will do once the pause is on.
Item pause(const StatusMenuModel::Input& input) {
    return {"Pause Ferrow",       StatusMenuModel::pauseSubtitle(input.switchers),
            Command::togglePause, true,
            std::nullopt,         ""};
}
// Holds a check state even when learning is off: false means unchecked, while none would mean no
// check mark at all.
Item learn(const StatusMenuModel::Input& input) {
    return {"Learn from How I Switch", std::nullopt,
            Command::toggleLearning,   true,
            input.learnFromSwitching,  ""};
}
Item plain(std::string title, Command command, std::string key = "") {
    return {std::move(title), std::nullopt, command, true, std::nullopt, std::move(key)};
}

// The part of the menu that depends on the state. An empty second group also drops the separator
// before it.
struct StateRow {
    Mark mark;
    std::string title;
    std::string subtitle;
    std::vector<Item> first;
    std::vector<Item> second;
};

// Picks one row by precedence: unfinished setup first, then the icon state, and within "on" the
// shortcut that must be unbound by hand.
StateRow stateRow(const StatusMenuModel::Input& input) {
    // Tested before the icon state, so an unfinished setup hides a pause or a missing permission.
    // Pause and learning are not offered yet.
    if (!input.isOnboarded)
        return {Mark::off,
                "Ferrow is not set up yet",
                "Nothing is switched until setup is finished",
                {plain("Finish Setup…", Command::finishSetup), show(input)},
                {}};
    switch (input.iconState) {
    case MenuBarIconState::on:
        // Its other shortcuts answer; Alt-Tab stays the window manager's until unbound.
        if (!input.unbindByHand.empty())
            return {Mark::warning,
                    "Ferrow is on",
                    input.unbindByHand,
                    {show(input)},
                    {pause(input), learn(input)}};
        return {Mark::on,
                "Ferrow is on",
                StatusMenuModel::keysLine(input.switchers),
                {show(input)},
                {pause(input), learn(input)}};
    // Resume uses the same command as Pause and moves to the top, so the second group holds no
    // pause entry.
    case MenuBarIconState::paused:
        return {Mark::off,
                "Ferrow is paused",
                StatusMenuModel::pauseSubtitle(input.switchers),
                {plain("Resume Ferrow", Command::togglePause), show(input)},
                {learn(input)}};
    case MenuBarIconState::secureInput:
        return {Mark::lock,
                "Ferrow is waiting",
                "A password field has the keyboard",
                {show(input)},
                {pause(input), learn(input)}};
    // The remedy comes first, and pausing is not offered because the shortcuts are already
    // unanswered.
    case MenuBarIconState::needsAccessibility:
        return {Mark::warning,
                "Ferrow needs Accessibility",
                StatusMenuModel::pauseSubtitle(input.switchers),
                {plain("Open Accessibility Settings…", Command::openAccessibility), show(input)},
                {learn(input)}};
    }
    return {};
}

} // namespace

// The range check relies on showSwitcher being the first command, quit the last, and the values
// between them having no gaps. With eight commands, 0 to 7 pass and -1 or 8 give none. A command
// added after quit would be refused until this bound is moved.
std::optional<Command> StatusMenuModel::command(int rawValue) {
    if (rawValue < static_cast<int>(Command::showSwitcher) ||
        rawValue > static_cast<int>(Command::quit))
        return std::nullopt;
    return static_cast<Command>(rawValue);
}

StatusMenuModel::StatusMenuModel(const Input& input) {
    // A local copy, so its texts can be moved out; the entries are copied because they turn into
    // Row variants.
    auto state = stateRow(input);
    mark = state.mark;
    title = std::move(state.title);
    subtitle = std::move(state.subtitle);
    rows.assign(state.first.begin(), state.first.end());
    // Keeps two separators from meeting. While paused the menu has nine rows: resume, show,
    // separator, learn, separator, settings, about, separator, quit. Before setup the second group
    // is empty and seven remain.
    if (!state.second.empty()) {
        rows.emplace_back(Separator{});
        rows.insert(rows.end(), state.second.begin(), state.second.end());
    }
    rows.emplace_back(Separator{});
    rows.emplace_back(plain("Settings…", Command::settings, ","));
    rows.emplace_back(plain("About Ferrow", Command::about));
    rows.emplace_back(Separator{});
    rows.emplace_back(plain("Quit Ferrow", Command::quit, "q"));
}

std::string StatusMenuModel::keysLine(const std::vector<SwitcherConfig>& switchers) {
    std::string line;
    for (const auto& switcher : switchers) {
        // A switcher without a shortcut is skipped altogether, so it leaves no stray dot in the
        // line.
        if (!switcher.shortcut)
            continue;
        // The dot goes before each phrase but the first: two switchers with shortcuts give two
        // phrases and one dot.
        if (!line.empty())
            line += " · ";
        line += shortcutText(*switcher.shortcut) + " " + scopeText(switcher.scope);
    }
    return line.empty() ? "No shortcut is set" : line;
}

std::string StatusMenuModel::pauseSubtitle(const std::vector<SwitcherConfig>& switchers) {
    // Exactly the shortcuts the system switcher takes back while Ferrow does not answer.
    const bool usesCommandTab =
        std::any_of(switchers.begin(), switchers.end(), TakeoverController::isCommandTabSwitcher);
    // With no switcher on Command-Tab, pausing hands nothing back to the desktop, so only the loss
    // of the shortcuts is mentioned.
    if (!usesCommandTab)
        return "Its shortcuts are off";
    return "The desktop’s own switcher answers " + shortcutText(desktopSwitcherShortcut);
}

} // namespace ferrow
