/*
 * Turns an accelerator string into the number of a symbolic hot key: leading modifiers in angle
 * brackets are stripped one by one, and what remains must be one of a few key names. An unknown
 * modifier, a missing '>' or another key gives 0.
 */
#include "X11/SwitcherAccelerator.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ferrow::platform::x11 {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isAnyOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view candidate) { return sameLetters(name, candidate); });
}

} // namespace

int switcherHotKeyOfAccelerator(std::string_view accelerator) {
    bool alt = false;
    bool shift = false;
    while (!accelerator.empty() && accelerator.front() == '<') {
        const auto close = accelerator.find('>');
        if (close == std::string_view::npos)
            return 0;
        // In "<Alt>" the '>' is at index 4, so the 3 characters from index 1 are taken.
        const auto modifier = accelerator.substr(1, close - 1);
        if (isAnyOf(modifier, {"Alt", "Mod1"}))
            alt = true;
        else if (isAnyOf(modifier, {"Shift", "Shft"}))
            shift = true;
        else
            return 0;
        // The order of modifiers does not matter: "<Shift><Alt>Tab" and "<Alt><Shift>Tab" both
        // leave "Tab" with both flags set and give 2.
        accelerator.remove_prefix(close + 1);
    }
    // Shift+Tab reaches the managers as ISO_Left_Tab, which some users bind by that name.
    if (accelerator == "ISO_Left_Tab")
        return alt ? 2 : 0;
    // Above_Tab is the key above Tab whatever the layout puts on it, grave on most.
    constexpr std::array<std::string_view, 4> keys{"Tab", "grave", "quoteleft", "Above_Tab"};
    // Compared with case, unlike the modifiers: "<Alt>tab" gives 0.
    if (!alt || std::find(keys.begin(), keys.end(), accelerator) == keys.end())
        return 0;
    return shift ? 2 : 1;
}

} // namespace ferrow::platform::x11
