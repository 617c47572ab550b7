#pragma once

#include "Models/EnumJSON.h"
#include "Models/EnumStrings.h"

namespace ferrow {

// Which windows a switcher lists; the cases are in the order they are offered to the user.
enum class SwitcherScope { allWindows, currentApp, currentSpace };

template <> struct EnumStrings<SwitcherScope> {
    static constexpr std::array<std::pair<SwitcherScope, std::string_view>, 3> table{{
        {SwitcherScope::allWindows, "allWindows"},
        {SwitcherScope::currentApp, "currentApp"},
        {SwitcherScope::currentSpace, "currentSpace"},
    }};
};

FERROW_ENUM_JSON(SwitcherScope)

} // namespace ferrow
