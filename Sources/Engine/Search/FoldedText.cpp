/*
 * Folds text for searching that ignores case and diacritics, and maps hits back to UTF-16 ranges
 * of the original. assign() takes one of two paths: pure ASCII text is lowercased in place and
 * needs no position map, while other text is decoded, folded per code point and recorded in
 * sources_ beside each folded character. find() returns folded positions, which originalRange()
 * translates while the same text is still assigned. terms() puts queries through the same fold(),
 * so both sides compare code point by code point.
 */
#include "Engine/Search/FoldedText.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace ferrow {

namespace {

constexpr std::size_t bufferSize = 32; // longer than any decomposition or case folding

// Locale-free and inlined: the C library's versions are calls and depend on the locale.
constexpr char32_t lowerASCII(UChar32 c) {
    return static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}
constexpr bool isAlphanumericASCII(UChar32 c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNonSpacingMark(UChar32 c) {
    return u_charType(c) == U_NON_SPACING_MARK;
}
bool isMark(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}
// Letters and numbers make up words; punctuation does not, so in "foo_bar" the "bar" starts a
// word.
bool isWordCharacter(UChar32 c) {
    if (c < 0x80)
        return isAlphanumericASCII(c);
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Appends the search form of one code point: nothing for a non-spacing mark.
void fold(UChar32 c, std::u32string& out) {
    if (c < 0x80) {
        out.push_back(lowerASCII(c));
        return;
    }
    if (isNonSpacingMark(c))
        return;
    UErrorCode status = U_ZERO_ERROR;
    static const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar decomposed[bufferSize];
    int32_t length = nfd ? unorm2_getDecomposition(nfd, c, decomposed, bufferSize, &status) : -1;
    // ICU reports a negative length for a character without a decomposition; the character then
    // stands for itself.
    if (U_FAILURE(status) || length < 0) {
        length = 0;
        U16_APPEND_UNSAFE(decomposed, length, c);
    }
    // Marks go before and after folding: folding can turn a character into one with a mark.
    UChar bases[bufferSize];
    int32_t baseLength = 0;
    for (int32_t i = 0; i < length;) {
        UChar32 d;
        U16_NEXT_UNSAFE(decomposed, i, d);
        if (!isNonSpacingMark(d))
            U16_APPEND_UNSAFE(bases, baseLength, d);
    }
    UChar folded[bufferSize];
    status = U_ZERO_ERROR;
    int32_t foldedLength =
        u_strFoldCase(folded, bufferSize, bases, baseLength, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return;
    for (int32_t i = 0; i < foldedLength;) {
        UChar32 f;
        U16_NEXT_UNSAFE(folded, i, f);
        if (!isNonSpacingMark(f))
            out.push_back(static_cast<char32_t>(f));
    }
}

// Calls body(codePoint, utf16Length) for each code point of possibly broken UTF-8.
template <typename Body> void decode(std::string_view utf8, Body body) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = bytes[i];
        if (c < 0x80) {
            ++i;
        } else {
            // Moves i past the whole bad sequence and sets c to U+FFFD, so broken input still
            // advances and counts as one UTF-16 unit.
            U8_NEXT_OR_FFFD(bytes, i, length, c);
        }
        body(c, U16_LENGTH(c));
    }
}

} // namespace

// The cache survives assign(), so a character is folded once per instance. The returned reference
// stays valid when later insertions rehash, because unordered_map does not move its elements.
const FoldedText::Folding& FoldedText::folding(char32_t codePoint) {
    auto [entry, isNew] = foldings_.try_emplace(codePoint);
    if (isNew) {
        const auto c = static_cast<UChar32>(codePoint);
        fold(c, entry->second.folded);
        entry->second.isMark = isMark(c);
        entry->second.isWordCharacter = isWordCharacter(c);
    }
    return entry->second;
}

void FoldedText::append(char32_t codePoint, std::uint32_t start, std::uint32_t end) {
    // Taken before the base fields change below: they still describe the character before this
    // one, and with no base yet the text's start counts as a word start.
    const bool wordStart = !(hasBase_ && baseIsWordCharacter_);
    if (codePoint < 0x80) {
        const auto c = static_cast<int>(codePoint);
        folded_.push_back(lowerASCII(c));
        sources_.push_back({start, end, wordStart});
        hasBase_ = true;
        baseIsWordCharacter_ = isAlphanumericASCII(c);
        return;
    }
    const auto& found = folding(codePoint);
    if (found.folded.empty() && !sources_.empty()) {
        // A stripped mark belongs to the character before it, so a hit there covers it too.
        sources_.back().end = end;
    }
    // Each folded character points at the whole original one, and only the first may start a word:
    // the second s of ß lies inside it.
    for (std::size_t i = 0; i < found.folded.size(); ++i) {
        folded_.push_back(found.folded[i]);
        sources_.push_back({start, end, i == 0 && wordStart});
    }
    // A word boundary is judged by the base character before a hit, not by its marks.
    if (!found.isMark) {
        hasBase_ = true;
        baseIsWordCharacter_ = found.isWordCharacter;
    }
}

// Leaves sources_ empty, since a folded position here equals its UTF-16 offset.
void FoldedText::assignASCII(std::string_view text) {
    folded_.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        folded_[i] = lowerASCII(static_cast<unsigned char>(text[i]));
}

void FoldedText::assign(std::string_view utf8) {
    folded_.clear();
    sources_.clear();
    // Empty text counts as ASCII, so nothing else needs to handle it.
    ascii_ = std::all_of(utf8.begin(), utf8.end(),
                         [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
    if (ascii_)
        return assignASCII(utf8);
    hasBase_ = false;
    baseIsWordCharacter_ = false;
    std::uint32_t offset = 0;
    decode(utf8, [&](UChar32 c, int units) {
        const auto end = offset + static_cast<std::uint32_t>(units);
        append(static_cast<char32_t>(c), offset, end);
        offset = end;
    });
}

bool FoldedText::startsWord(std::size_t position) const {
    if (!ascii_)
        return sources_[position].startsWord;
    return position == 0 || !isWordCharacter(static_cast<UChar32>(folded_[position - 1]));
}

// For "top" in "laptop top" the first occurrence, at 3, is inside a word, so the search goes on
// and returns the one at 7. Stepping by one also tries overlapping occurrences.
std::optional<FoldedText::Hit> FoldedText::find(std::u32string_view term) const {
    // An empty term would match at 0 with length 0, and originalRange() reads the hit's last
    // character.
    if (term.empty())
        return std::nullopt;
    const std::u32string_view text(folded_);
    const auto first = text.find(term);
    if (first == std::u32string_view::npos)
        return std::nullopt;
    for (auto at = first; at != std::u32string_view::npos; at = text.find(term, at + 1))
        if (startsWord(at))
            return Hit{at, term.size(), true};
    return Hit{first, term.size(), false};
}

// "Straße" folds to "strasse". A hit on "as" at 3 with length 2 takes the start of a (3) and the
// end of ß (5), so half an expansion still covers the whole original character.
TextRange FoldedText::originalRange(const Hit& hit) const {
    if (ascii_)
        return {hit.position, hit.position + hit.length};
    return {sources_[hit.position].start, sources_[hit.position + hit.length - 1].end};
}

std::vector<std::u32string> FoldedText::terms(std::string_view query) {
    std::vector<std::u32string> terms;
    std::u32string term;
    // Runs at each white space and once at the end; runs of spaces add no empty terms. The clear()
    // puts the moved-from string back into a known state.
    auto finish = [&] {
        if (!term.empty())
            terms.push_back(std::move(term));
        term.clear();
    };
    decode(query, [&](UChar32 c, int) {
        if (u_isUWhiteSpace(c)) {
            finish();
            return;
        }
        fold(c, term);
    });
    finish();
    return terms;
}

} // namespace ferrow
