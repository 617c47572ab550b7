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
        // Where its line begins when only blanks come before it there; `begin` otherwise.
        std::size_t indentBegin = 0;
    };

    // Nullopt when the text is not well-formed XML or has no <keyboard> under its root.
    static std::optional<OpenboxKeybinds> parse(std::string_view text);

    const std::vector<Keybind>& keybinds() const { return keybinds_; }

    // Bindings cut out together: neighbours with only blanks between them, with their whole
    // lines when nothing else shares those. `before` is the index, among the bindings left, of
    // the one they preceded (the number left for after the last).
    struct Piece {
        std::vector<std::string> keys;
        std::size_t before = 0;
        std::string text;
    };
    struct Cut {
        std::string text;
        std::vector<Piece> pieces;
    };
    // The text without the bindings at `indices`; nullopt when the result would not be this
    // configuration minus exactly those bindings.
    std::optional<Cut> without(const std::vector<std::size_t>& indices) const;

    // The text with the pieces put back (in order; equal places keep their order), each before
    // the binding at `before` (or after the last): whole lines (a text ending in a newline)
    // before that binding's line, anything else right before its '<'. Nullopt when the result
    // would not parse with exactly the pieces' bindings added.
    std::optional<std::string> with(const std::vector<Piece>& pieces) const;

private:
    std::string text_;
    std::vector<Keybind> keybinds_;
    // Where bindings go after the last one: the '<' of </keyboard>, and its line.
    std::size_t keyboardEnd_ = 0;
    std::size_t keyboardEndLine_ = 0;
};

// Whether an openbox key (such as "A-Tab" or "Mod1-S-grave") is one of the combinations behind
// the system switcher's hot key: 1 is Alt with Tab or grave, 2 their Shift forms.
bool isSwitcherKey(std::string_view key, int hotKey);

} // namespace ferrow::platform::x11
