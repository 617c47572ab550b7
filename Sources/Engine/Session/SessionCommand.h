#pragma once

#include "Models/WindowAction.h"

#include <variant>

namespace ferrow {

// What a key does while a switcher's shortcut is held.
struct SessionCommand {
    // Selects the item at this position of the layout's items.
    struct Jump {
        int index = 0;
        friend bool operator==(const Jump&, const Jump&) = default;
    };
    // Acts on the selected item.
    struct Action {
        WindowAction action = WindowAction::close;
        friend bool operator==(const Action&, const Action&) = default;
    };
    struct Next {
        friend bool operator==(const Next&, const Next&) = default;
    };
    struct Previous {
        friend bool operator==(const Previous&, const Previous&) = default;
    };
    // Turns the session sticky for type-to-search.
    struct Search {
        friend bool operator==(const Search&, const Search&) = default;
    };
    struct Cancel {
        friend bool operator==(const Cancel&, const Cancel&) = default;
    };
    // Switches to the selected item now.
    struct Confirm {
        friend bool operator==(const Confirm&, const Confirm&) = default;
    };

    std::variant<Jump, Action, Next, Previous, Search, Cancel, Confirm> value;

    static SessionCommand jump(int index) { return {Jump{index}}; }
    static SessionCommand action(WindowAction action) { return {Action{action}}; }
    static SessionCommand next() { return {Next{}}; }
    static SessionCommand previous() { return {Previous{}}; }
    static SessionCommand search() { return {Search{}}; }
    static SessionCommand cancel() { return {Cancel{}}; }
    static SessionCommand confirm() { return {Confirm{}}; }

    friend bool operator==(const SessionCommand&, const SessionCommand&) = default;
};

} // namespace ferrow
