/*
 * Holds the process-wide current keyboard layout and supplies a built-in US one when none is
 * installed. Installing and fetching go through one mutex-guarded shared pointer, so a backend can
 * swap layouts while other threads ask for them. The built-in layout answers from a constant table
 * of key codes and characters.
 */
#include "TextInputSources/TextInputSources.h"

#include <array>
#include <mutex>

namespace ferrow::platform::textinput {

namespace {

struct KeyCharacter {
    std::uint16_t keyCode;
    char character;
};

// By position: the ANSI layout's codes and what a US PC keyboard types there unshifted.
constexpr std::array usCharacters{
    KeyCharacter{0, 'a'},   KeyCharacter{1, 's'},   KeyCharacter{2, 'd'},  KeyCharacter{3, 'f'},
    KeyCharacter{4, 'h'},   KeyCharacter{5, 'g'},   KeyCharacter{6, 'z'},  KeyCharacter{7, 'x'},
    KeyCharacter{8, 'c'},   KeyCharacter{9, 'v'},   KeyCharacter{11, 'b'}, KeyCharacter{12, 'q'},
    KeyCharacter{13, 'w'},  KeyCharacter{14, 'e'},  KeyCharacter{15, 'r'}, KeyCharacter{16, 'y'},
    KeyCharacter{17, 't'},  KeyCharacter{18, '1'},  KeyCharacter{19, '2'}, KeyCharacter{20, '3'},
    KeyCharacter{21, '4'},  KeyCharacter{22, '6'},  KeyCharacter{23, '5'}, KeyCharacter{24, '='},
    KeyCharacter{25, '9'},  KeyCharacter{26, '7'},  KeyCharacter{27, '-'}, KeyCharacter{28, '8'},
    KeyCharacter{29, '0'},  KeyCharacter{30, ']'},  KeyCharacter{31, 'o'}, KeyCharacter{32, 'u'},
    KeyCharacter{33, '['},  KeyCharacter{34, 'i'},  KeyCharacter{35, 'p'}, KeyCharacter{37, 'l'},
    KeyCharacter{38, 'j'},  KeyCharacter{39, '\''}, KeyCharacter{40, 'k'}, KeyCharacter{41, ';'},
    KeyCharacter{42, '\\'}, KeyCharacter{43, ','},  KeyCharacter{44, '/'}, KeyCharacter{45, 'n'},
    KeyCharacter{46, 'm'},  KeyCharacter{47, '.'},  KeyCharacter{50, '`'}, KeyCharacter{65, '.'},
    KeyCharacter{67, '*'},  KeyCharacter{69, '+'},  KeyCharacter{75, '/'}, KeyCharacter{78, '-'},
    KeyCharacter{81, '='},  KeyCharacter{82, '0'},  KeyCharacter{83, '1'}, KeyCharacter{84, '2'},
    KeyCharacter{85, '3'},  KeyCharacter{86, '4'},  KeyCharacter{87, '5'}, KeyCharacter{88, '6'},
    KeyCharacter{89, '7'},  KeyCharacter{91, '8'},  KeyCharacter{92, '9'},
};

// Searches the table row by row: code 0 gives "a", and code 36, which has no row, gives nothing.
// Several codes may share a character, as 18 and 83 both give "1". virtualKeyCode is not
// overridden, so it names no key for any native code.
class USKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<std::string> displayText(std::uint16_t keyCode) const override {
        for (const auto& row : usCharacters)
            if (row.keyCode == keyCode)
                return std::string(1, row.character);
        return std::nullopt;
    }
};

// The mutex guards `layout`, which is null while no backend has installed one.
struct Current {
    std::mutex mutex;
    std::shared_ptr<const KeyboardLayout> layout;
};

// Built on first use, which the language makes thread-safe, so it is ready even for a call during
// static initialisation.
Current& current() {
    static Current instance;
    return instance;
}

} // namespace

std::shared_ptr<const KeyboardLayout> copyCurrentASCIICapableKeyboardLayout() {
    static const auto fallback = std::make_shared<const USKeyboardLayout>();
    std::lock_guard lock(current().mutex);
    // The pointer is copied under the lock, and the caller's share keeps that layout alive even if
    // another is installed meanwhile.
    return current().layout ? current().layout : fallback;
}

// Null brings the US fallback back. If this drops the last share of the old layout, its destructor
// runs with the mutex held, so it must not call either of these two functions.
void setCurrentKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout) {
    std::lock_guard lock(current().mutex);
    current().layout = std::move(layout);
}

} // namespace ferrow::platform::textinput
