#pragma once

#include "Helpers/StatusMenu/MenuBarIconState.h"
#include "Models/SwitcherConfig.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferrow {

// The status menu's content as a plain value: a header saying what state the switcher is in,
// then the entries that fit that state. Built afresh for every opening, so it is never stale.
struct StatusMenuModel {
    // The header's state image.
    enum class Mark { on, off, warning, lock };

    // What an entry does; its raw value is the menu item's tag.
    enum class Command {
        showSwitcher,
        togglePause,
        toggleLearning,
        openAccessibility,
        finishSetup,
        settings,
        about,
        quit
    };
    // None for a raw value that names no command.
    static std::optional<Command> command(int rawValue);

    struct Item {
        std::string title;
        std::optional<std::string> subtitle;
        Command command = Command::showSwitcher;
        bool isEnabled = true;
        // None: the entry has no check state at all.
        std::optional<bool> isChecked;
        // Typed with Command; empty for none.
        std::string key;
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Separator {
        friend bool operator==(const Separator&, const Separator&) = default;
    };
    using Row = std::variant<Item, Separator>;

    struct Input {
        MenuBarIconState iconState = MenuBarIconState::on;
        bool isOnboarded = false;
        bool learnFromSwitching = false;
        std::vector<SwitcherConfig> switchers;
        bool canShowSwitcher = false;
        // While Alt-Tab cannot be taken from the window manager: what to unbind by hand.
        std::string unbindByHand = {};
    };

    explicit StatusMenuModel(const Input& input);

    // Every switcher's shortcut and what it does, in order, or "No shortcut is set".
    static std::string keysLine(const std::vector<SwitcherConfig>& switchers);
    // What happens to Alt+Tab (Command-Tab) while Ferrow does not answer.
    static std::string pauseSubtitle(const std::vector<SwitcherConfig>& switchers);

    Mark mark = Mark::on;
    std::string title;
    std::string subtitle;
    std::vector<Row> rows;

    friend bool operator==(const StatusMenuModel&, const StatusMenuModel&) = default;
};

} // namespace ferrow
