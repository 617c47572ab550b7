#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ferrow::platform::textinput {

// A keyboard layout as the key translation sees it.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The text (UTF-8) that the key types with no modifier held, as shown on a keycap; none
    // for a key that types nothing printable. Any thread.
    virtual std::optional<std::string> displayText(std::uint16_t keyCode) const = 0;
};

// The layout in use now; while no desktop backend has installed one (offscreen, in tests), a US
// PC keyboard's, so a keycap still names its key. Never null. Any thread.
std::shared_ptr<const KeyboardLayout> copyCurrentASCIICapableKeyboardLayout();
// The backend installs its layout at start and clears it (null) before it goes away.
void setCurrentKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout);

} // namespace ferrow::platform::textinput
