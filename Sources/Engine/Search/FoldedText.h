#pragma once

#include "Engine/Search/SearchMatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ferrow {

// A text prepared for case- and diacritic-insensitive search: decomposed, stripped of
// non-spacing marks and case-folded, with every folded character mapped back to the UTF-16
// range of the original character it came from. Text that is not valid UTF-8 is read with
// U+FFFD in place of each bad sequence.
class FoldedText {
public:
    struct Hit {
        std::size_t position = 0; // in folded characters
        std::size_t length = 0;
        bool startsWord = false;
    };

    // Keeps the buffers, so one instance can fold many texts without allocating.
    void assign(std::string_view utf8);

    // The first occurrence that starts a word, else the first occurrence.
    std::optional<Hit> find(std::u32string_view term) const;
    TextRange originalRange(const Hit& hit) const;

    // The query split at white space, each piece folded; pieces that fold to nothing (a lone
    // combining mark) are left out.
    static std::vector<std::u32string> terms(std::string_view query);

private:
    // Where a folded character came from, in UTF-16 units of the original text.
    struct Source {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        bool startsWord = false;
    };

    // What one code point beyond ASCII contributes; remembered, as ICU is slow per character.
    struct Folding {
        std::u32string folded;
        bool isMark = false;
        bool isWordCharacter = false;
    };

    const Folding& folding(char32_t codePoint);
    void assignASCII(std::string_view text);
    void append(char32_t codePoint, std::uint32_t start, std::uint32_t end);
    bool startsWord(std::size_t position) const;

    std::u32string folded_;
    // Empty for ASCII text, whose folded positions are its own.
    std::vector<Source> sources_;
    std::unordered_map<char32_t, Folding> foldings_;
    bool ascii_ = true;
    bool hasBase_ = false;
    bool baseIsWordCharacter_ = false;
};

} // namespace ferrow
