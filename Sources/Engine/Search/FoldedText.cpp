#include "Engine/Search/FoldedText.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cctype>

namespace ferrow {

namespace {

constexpr std::size_t bufferSize = 32; // longer than any decomposition or case folding

bool isNonSpacingMark(UChar32 c) {
    return u_charType(c) == U_NON_SPACING_MARK;
}
bool isMark(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}
bool isWordCharacter(UChar32 c) {
    if (c < 0x80)
        return std::isalnum(c) != 0;
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Appends the search form of one code point: nothing for a non-spacing mark.
void fold(UChar32 c, std::u32string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char32_t>(std::tolower(c)));
        return;
    }
    if (isNonSpacingMark(c))
        return;
    UErrorCode status = U_ZERO_ERROR;
    static const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar decomposed[bufferSize];
    int32_t length = nfd ? unorm2_getDecomposition(nfd, c, decomposed, bufferSize, &status) : -1;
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
            U8_NEXT_OR_FFFD(bytes, i, length, c);
        }
        body(c, U16_LENGTH(c));
    }
}

} // namespace

void FoldedText::append(char32_t codePoint, std::uint32_t start, std::uint32_t end) {
    const auto c = static_cast<UChar32>(codePoint);
    const std::size_t first = folded_.size();
    fold(c, folded_);
    if (folded_.size() == first && !sourceEnd_.empty()) {
        // A stripped mark belongs to the character before it, so a hit there covers it too.
        sourceEnd_.back() = end;
    }
    for (std::size_t i = first; i < folded_.size(); ++i) {
        sourceStart_.push_back(start);
        sourceEnd_.push_back(end);
        startsWord_.push_back(i == first && !(hasBase_ && baseIsWordCharacter_));
    }
    // A word boundary is judged by the base character before a hit, not by its marks.
    if (!isMark(c)) {
        hasBase_ = true;
        baseIsWordCharacter_ = isWordCharacter(c);
    }
}

void FoldedText::assign(std::string_view utf8) {
    folded_.clear();
    sourceStart_.clear();
    sourceEnd_.clear();
    startsWord_.clear();
    hasBase_ = false;
    baseIsWordCharacter_ = false;
    std::uint32_t offset = 0;
    decode(utf8, [&](UChar32 c, int units) {
        const auto end = offset + static_cast<std::uint32_t>(units);
        append(static_cast<char32_t>(c), offset, end);
        offset = end;
    });
}

std::optional<FoldedText::Hit> FoldedText::find(std::u32string_view term) const {
    if (term.empty())
        return std::nullopt;
    const std::u32string_view text(folded_);
    const auto first = text.find(term);
    if (first == std::u32string_view::npos)
        return std::nullopt;
    for (auto at = first; at != std::u32string_view::npos; at = text.find(term, at + 1))
        if (startsWord_[at])
            return Hit{at, term.size(), true};
    return Hit{first, term.size(), false};
}

TextRange FoldedText::originalRange(const Hit& hit) const {
    return {sourceStart_[hit.position], sourceEnd_[hit.position + hit.length - 1]};
}

std::vector<std::u32string> FoldedText::terms(std::string_view query) {
    std::vector<std::u32string> terms;
    std::u32string term;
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
