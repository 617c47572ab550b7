#pragma once

#include "Models/EnumStrings.h"

namespace ferrow {

// What can be done to a shown item: close or minimise its window, hide or quit its app.
enum class WindowAction { close, minimize, hideApp, quitApp };

template <> struct EnumStrings<WindowAction> {
    static constexpr std::array<std::pair<WindowAction, std::string_view>, 4> table{{
        {WindowAction::close, "close"},
        {WindowAction::minimize, "minimize"},
        {WindowAction::hideApp, "hideApp"},
        {WindowAction::quitApp, "quitApp"},
    }};
};

} // namespace ferrow
