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
    // The virtual key code of the physical key that a window system's key event names by its
    // native key code (an X key code); none for a key without one, or where no window system's
    // codes are known. Any thread.
    virtual std::optional<std::uint16_t> virtualKeyCode(std::uint32_t nativeKeyCode) const {
        (void)nativeKeyCode;
        return std::nullopt;
    }
};

// The layout in use now; while no desktop backend has installed one (offscreen, in tests), a US
// PC keyboard's, so a keycap still names its key. Never null. Any thread.
std::shared_ptr<const KeyboardLayout> copyCurrentASCIICapableKeyboardLayout();
// The backend installs its layout at start and clears it (null) before it goes away.
void setCurrentKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout);

} // namespace ferrow::platform::textinput
