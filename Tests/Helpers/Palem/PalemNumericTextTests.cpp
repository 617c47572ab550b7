/*
 * Checks the filter for a numeric text field, the character test and a trimmer. The filter takes
 * the typed text and a caret and returns both adjusted, counted in UTF-16 units. Results are
 * compared through an ASCII form, so a failure can be read in the log.
 */
#include "Helpers/Palem/PalemNumericText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace palem {
namespace {

namespace text = PalemNumericText;

std::string narrow(std::u16string_view units) {
    std::string out;
    for (const char16_t unit : units) {
        if (unit < 0x80)
            out += static_cast<char>(unit);
        else
            out += "\\u" + std::to_string(unit);
    }
    return out;
}

struct FilterCase {
    const char* what;
    std::u16string typed;
    std::size_t caret;
    std::u16string kept;
    std::size_t keptCaret;
};

void PrintTo(const FilterCase& row, std::ostream* out) {
    *out << row.what;
}

class NumericFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NumericFilter, KeepsNumbersDotsAndMinusesWithTheCaretInPlace) {
    const FilterCase& row = GetParam();
    // The new caret is the number of kept units before the old one. For 1a23 with the caret at 2,
    // only the 1 survives before it, so the caret becomes 1.
    const text::Edit edit = text::keepNumeric(row.typed, row.caret);
    EXPECT_EQ(narrow(edit.text), narrow(row.kept));
    EXPECT_EQ(edit.caret, row.keptCaret);
    // The form without a caret must keep the same text.
    EXPECT_EQ(narrow(text::keepNumeric(row.typed)), narrow(row.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Typing, NumericFilter,
    ::testing::Values(
        FilterCase{"a letter typed after 12", u"12a", 3, u"12", 2},
        FilterCase{"then 3", u"123", 3, u"123", 3},
        FilterCase{"12a3 at once", u"12a3", 4, u"123", 3},
        FilterCase{"a letter typed in the middle stays where it was typed", u"1a23", 2, u"123", 1},
        FilterCase{"pasted a1b2 at the end", u"a1b2", 4, u"12", 2},
        FilterCase{"several dots and minuses stay", u"-1.2.3", 6, u"-1.2.3", 6},
        FilterCase{"spaces go", u" 4 5 ", 5, u"45", 2},
        FilterCase{"caret at the start", u"x9", 0, u"9", 0},
        FilterCase{"other scripts' digits, circled and vulgar fractions are numbers",
                   u"\u2460\u0663\u00bd", 3, u"\u2460\u0663\u00bd", 3},
        FilterCase{"a digit outside the basic plane is kept whole", u"a\U0001D7D9", 3,
                   u"\U0001D7D9", 2},
        FilterCase{"a lone surrogate is dropped", std::u16string(u"1") + char16_t(0xd835) + u"2", 3,
                   u"12", 2},
        FilterCase{"nothing numeric", u"abc", 3, u"", 0}, FilterCase{"empty", u"", 0, u"", 0},
        FilterCase{"a caret past the end counts every kept character", u"7x", 9, u"7", 1}));

TEST(NumericCharacter, IsAnyCharacterWithANumericValue) {
    for (const char32_t yes : {U'0', U'9', U'.', U'-', U'\u0663', U'\u00bd', U'\u2460', U'\u216b'})
        EXPECT_TRUE(text::isNumeric(yes)) << static_cast<unsigned>(yes);
    // Only the ASCII minus passes; the en dash and the mathematical minus are refused.
    for (const char32_t no : {U'a', U' ', U'+', U',', U'e', U'\u2013', U'\u2212', U'\0'})
        EXPECT_FALSE(text::isNumeric(no)) << static_cast<unsigned>(no);
}

struct TrimCase {
    std::u16string text;
    std::u16string trimmed;
};

TEST(TrimSpacesAndTabs, TrimsBothEndsButNotLineBreaks) {
    // A no-break space is neither space nor tab, so trimming stops there.
    for (const TrimCase& row :
         {TrimCase{u"  Work \t", u"Work"}, TrimCase{u"\tA  B\t", u"A  B"}, TrimCase{u" \t ", u""},
          TrimCase{u"", u""}, TrimCase{u"\nName\n", u"\nName\n"},
          TrimCase{u" \u00a0x", u"\u00a0x"}})
        EXPECT_EQ(narrow(text::trimSpacesAndTabs(row.text)), narrow(row.trimmed))
            << narrow(row.text);
}

} // namespace
} // namespace palem
