#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow::platform::x11 {

// The key bindings of an openbox configuration (the <keybind> children of <keyboard>), found by
// libxml2 in the file's own text together with the bytes each one takes, so that a binding can
// be cut out or put back while every other byte of the file stays as the user wrote it.
class OpenboxKeybinds {
public:
    struct Keybind {
        std::string key;
        // The element, from its '<' to the end of its closing tag.
        std::size_t begin = 0;
        std::size_t end = 0;
        // The same, widened to whole lines when nothing else shares them.
        std::size_t lineBegin = 0;
        std::size_t lineEnd = 0;
    };

    // Nullopt when the text is not well-formed XML or has no <keyboard> under its root.
    static std::optional<OpenboxKeybinds> parse(std::string_view text);

    const std::vector<Keybind>& keybinds() const { return keybinds_; }

    // The text without the bindings at `indices` (ascending), each taken with its whole lines;
    // nullopt when the result would not be this configuration minus exactly those bindings.
    std::optional<std::string> without(const std::vector<std::size_t>& indices) const;

    // A binding's text to be put back: `text` goes before the binding at `before` (an index
    // into keybinds(), or keybinds().size() for after the last one).
    struct Insertion {
        std::size_t before = 0;
        std::string text;
    };
    // The text with the insertions (in order; equal positions keep their order); nullopt when
    // the result would not parse with exactly those bindings added.
    std::optional<std::string> with(const std::vector<Insertion>& insertions) const;

private:
    std::string text_;
    std::vector<Keybind> keybinds_;
    // Where bindings go after the last one: the line of </keyboard>, or its '<'.
    std::size_t keyboardEnd_ = 0;
};

// Whether an openbox key (such as "A-Tab" or "Mod1-S-grave") is one of the combinations behind
// the system switcher's hot key: 1 is Alt with Tab or grave, 2 their Shift forms.
bool isSwitcherKey(std::string_view key, int hotKey);

} // namespace ferrow::platform::x11
