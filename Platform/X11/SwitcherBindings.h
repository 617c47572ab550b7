#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace ferrow::platform::x11 {

// The window manager's own window-switching bindings behind the system switcher's symbolic hot
// keys: 1 is Alt+Tab and Alt+` (Alt standing for Command), 2 their Shift forms. One
// implementation per family of managers, each reading and writing that manager's own settings.
// Every call answers within about a second; a manager's settings store that does not answer in
// time counts as a failure, and a failure changes nothing.
class SwitcherBindings {
public:
    virtual ~SwitcherBindings() = default;

    // The manager as the restore record names it, so a record is applied only to its own
    // manager ("openbox", "GNOME Shell", "Metacity", "Marco", "Xfwm4", ...).
    virtual std::string manager() const = 0;

    // True while the manager binds any of hot key n's combinations; nullopt when its settings
    // cannot be read.
    virtual std::optional<bool> binds(int hotKey) = 0;

    // Removes exactly hot key n's combinations and nothing else. Answers what `restore` needs to
    // put them back, kept in the record until they are back; nullopt when nothing was changed.
    virtual std::optional<nlohmann::json> remove(int hotKey) = 0;

    // Puts back what `remove` answered, leaving every other binding as it is now. True once the
    // combinations are back (or were never gone); false leaves the record to a later attempt.
    virtual bool restore(int hotKey, const nlohmann::json& removed) = 0;
};

} // namespace ferrow::platform::x11
