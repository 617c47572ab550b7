/*
 * Checks the arithmetic behind a slider and the text of its editable label. The scale turns a drag
 * position or a typed number into a value by snapping to multiples of the step and then clamping
 * to the range, and turns a value back into a fraction of the track. The label functions format a
 * value with its unit and filter what is typed. An edit runs through filterTyping, numericPart and
 * parse, and ends in a number or in none.
 */
#include "Helpers/Palem/PalemSliderLabelText.h"
#include "Helpers/Palem/PalemSliderScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>

namespace palem {
namespace {

namespace label = PalemSliderLabelText;

// Not-a-number differs even from itself, so a check that could meet it on both sides needs same
// below and not a plain comparison.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

std::string narrow(std::u16string_view units) {
    std::string out;
    for (const char16_t unit : units) {
        if (unit == 0x2013)
            out += "\xe2\x80\x93";
        else if (unit < 0x80)
            out += static_cast<char>(unit);
        else
            out += "\\u" + std::to_string(unit);
    }
    return out;
}

// Compares doubles exactly, NaN equal to NaN.
bool same(double a, double b) {
    // The first half is needed because NaN == NaN is false. Infinities of the same sign already
    // compare equal.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Drags from 20 units before a 200 unit track to 20 units past it. At x = 0 the raw value is 1,
// and 1 / 2 = 0.5 rounds to one step, giving 2. At x = 100 it is 5.5, and 5.5 / 2 = 2.75 rounds to
// three steps, giving 6.
TEST(SliderDrag, OneToTenByTwoGivesOnlyTheEvenSteps) {
    const PalemSliderScale scale(1, 10, 2);
    std::set<double> seen;
    // Positions outside the track must act like its ends and add no further values to the set.
    for (int x = -20; x <= 220; ++x)
        seen.insert(scale.dragged(x, 200));
    EXPECT_EQ(seen, (std::set<double>{2, 4, 6, 8, 10}))
        << "the lower bound 1 is never reached: 1 / 2 rounds up to one step";
}

// A range and step, the number typed, and the value the scale must settle on.
struct AcceptCase {
    const char* what;
    double lower, upper, step;
    double typed;
    double value;
};

void PrintTo(const AcceptCase& row, std::ostream* out) {
    *out << row.what;
}

class SliderAccept : public ::testing::TestWithParam<AcceptCase> {};

// The order matters. In the range 1 to 10 with step 2, a typed 0 snaps to 0 and then clamps to 1.
// Clamping first would give 1 and then snap it to 2.
TEST_P(SliderAccept, SnapsThenClamps) {
    const AcceptCase& row = GetParam();
    const PalemSliderScale scale(row.lower, row.upper, row.step);
    const double value = scale.accepted(row.typed);
    EXPECT_TRUE(same(value, row.value)) << value;
}

// Steps are multiples counted from zero: 0.26 / 0.05 is 5.2, which rounds to 5 steps and gives
// 0.25. Halves go away from zero, so -3 / 2 = -1.5 becomes -2 steps, or -4. A step that is zero,
// negative or not finite is ignored. 1e299 / 1e-300 overflows a double, so there the typed value
// is kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliderAccept,
    ::testing::Values(
        AcceptCase{"3 between steps rounds half away from zero to 4", 1, 10, 2, 3, 4},
        AcceptCase{"0 clamps up to the lower bound", 1, 10, 2, 0, 1},
        AcceptCase{"far above clamps to the upper bound", 1, 10, 2, 99, 10},
        AcceptCase{"-3 rounds away from zero to -4, then clamps", -10, 10, 2, -3, -4},
        AcceptCase{"steps count from zero, not from the lower bound", 0.5, 3.5, 1, 0.5, 1},
        AcceptCase{"a small step", 0, 1, 0.05, 0.26, 0.25},
        AcceptCase{"zero step snaps nothing", 0, 10, 0, 3.3, 3.3},
        AcceptCase{"negative step snaps nothing", 0, 10, -2, 3.3, 3.3},
        AcceptCase{"NaN step snaps nothing", 0, 10, nan, 3.3, 3.3},
        AcceptCase{"infinite step snaps nothing", 0, 10, inf, 3.3, 3.3},
        AcceptCase{"a step too fine to divide by keeps the value", 0, 1e300, 1e-300, 1e299, 1e299},
        AcceptCase{"inverted range clamps to its lower bound", 10, 1, 1, 5, 10},
        AcceptCase{"an infinite number clamps to the upper bound", 0, 5, 1, inf, 5},
        AcceptCase{"minus infinity clamps to the lower bound", 0, 5, 1, -inf, 0},
        AcceptCase{"NaN falls to the lower bound", 2, 5, 1, nan, 2}));

// With bounds 10 and 1 the upper bound is raised to 10, and upper() reports that instead of the 1
// passed in. The range then has no length, and its fraction must be 0 rather than the result of 0
// / 0.
TEST(SliderScale, InvertedRangeCollapsesToItsLowerBound) {
    const PalemSliderScale scale(10, 1, 1);
    EXPECT_EQ(scale.lower(), 10);
    EXPECT_EQ(scale.upper(), 10);
    for (const double x : {0.0, 50.0, 100.0})
        EXPECT_EQ(scale.dragged(x, 100), 10);
    EXPECT_EQ(scale.fraction(10), 0);
}

// A width of 0 leaves nothing to divide by, so the value stays at the lower bound. A NaN position
// also counts as the start, while an infinite one counts as the far end.
TEST(SliderScale, DragOnATrackWithNoWidthStaysAtTheStart) {
    const PalemSliderScale scale(0, 10, 1);
    EXPECT_EQ(scale.dragged(5, 0), 0);
    EXPECT_EQ(scale.dragged(nan, 100), 0);
    EXPECT_EQ(scale.dragged(inf, 100), 10);
}

struct FractionCase {
    double value;
    double fraction;
};

// A fraction is the value's distance from the lower bound over the length of the range, held
// between 0 and 1: 2.5 of 10 gives 0.25, and -4 gives 0.
TEST(SliderScale, FractionStaysOnTheTrack) {
    const PalemSliderScale scale(0, 10, 1);
    for (const FractionCase& row :
         {FractionCase{0, 0}, FractionCase{2.5, 0.25}, FractionCase{10, 1}, FractionCase{-4, 0},
          FractionCase{40, 1}, FractionCase{nan, 0}, FractionCase{inf, 1}, FractionCase{-inf, 0}})
        EXPECT_EQ(scale.fraction(row.value), row.fraction) << row.value;
    // Here the division would be infinity by infinity, which is NaN. The result must still be a
    // usable position, so it is 0.
    EXPECT_EQ(PalemSliderScale(-inf, inf, 1).fraction(0), 0) << "an endless range";
    EXPECT_EQ(PalemSliderScale(nan, nan, 1).fraction(0), 0);
}

// The digits count places after the decimal point; zero or fewer asks for an integer.
struct FormatCase {
    const char* what;
    double value;
    int digits;
    std::u16string suffix;
    const char* text;
};

void PrintTo(const FormatCase& row, std::ostream* out) {
    *out << row.what;
}

class SliderLabelFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SliderLabelFormat, Reads) {
    const FormatCase& row = GetParam();
    EXPECT_EQ(narrow(label::formatted(row.value, row.digits, row.suffix)), row.text);
}

// Without digits the value is cut towards zero and must fit a signed 64-bit integer. 2^63 is one
// too large and shows a dash, while -2^63 still fits. With digits no integer is involved, so 1e20
// prints in full. 0.125 is exact in binary and lies halfway between two results, and the even one,
// 0.12, is chosen. The unit follows after a space, even behind a dash.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliderLabelFormat,
    ::testing::Values(
        FormatCase{"two digits and a unit", 0.25, 2, u"s", "0.25 s"},
        FormatCase{"no suffix, no space", 0.25, 2, u"", "0.25"},
        FormatCase{"digits 0 drops the fraction", 2.7, 0, u"", "2"},
        FormatCase{"towards zero", -2.7, 0, u"", "-2"},
        FormatCase{"negative digits are an integer", 9.99, -3, u"px", "9 px"},
        FormatCase{"rounded as printf does", 0.125, 2, u"", "0.12"},
        FormatCase{"one digit", 4, 1, u"s", "4.0 s"},
        FormatCase{"NaN", nan, 0, u"", "\xe2\x80\x93"},
        FormatCase{"NaN with digits keeps the unit", nan, 2, u"s", "\xe2\x80\x93 s"},
        FormatCase{"infinite", inf, 0, u"", "\xe2\x80\x93"},
        FormatCase{"minus infinite with digits", -inf, 3, u"", "\xe2\x80\x93"},
        FormatCase{"beyond the 64-bit range", 1e19, 0, u"", "\xe2\x80\x93"},
        FormatCase{"2^63 is just beyond", 9223372036854775808.0, 0, u"", "\xe2\x80\x93"},
        FormatCase{"-2^63 is inside", -9223372036854775808.0, 0, u"", "-9223372036854775808"},
        FormatCase{"the largest double below 2^63", 9223372036854774784.0, 0, u"",
                   "9223372036854774784"},
        FormatCase{"a huge value in fixed notation needs no integer", 1e20, 1, u"",
                   "100000000000000000000.0"},
        FormatCase{"absurd digits are capped", 0.5, 100000, u"", "0.50000000000000000"}));

struct NumericPartCase {
    std::u16string text;
    std::u16string suffix;
    std::u16string part;
};

// The suffix goes first and then whatever is not part of a number. "4 ms" with suffix "s" loses
// the s, then the m and the space, leaving "4". In "1e5" only the e is dropped, which gives "15"
// and not an exponent. Numerals of other scripts stay in and are left for parse to refuse.
TEST(SliderLabelText, NumericPartDropsTheSuffixAndWhatIsNotANumber) {
    for (const NumericPartCase& row :
         {NumericPartCase{u"0.25 s", u"s", u"0.25"}, NumericPartCase{u" 12\t", u"", u"12"},
          NumericPartCase{u"3s", u"s", u"3"}, NumericPartCase{u"4 ms", u"s", u"4"},
          NumericPartCase{u"\u2013 s", u"s", u""}, NumericPartCase{u"1e5", u"", u"15"},
          NumericPartCase{u"\u2460\u0663\u00bd", u"", u"\u2460\u0663\u00bd"}})
        EXPECT_EQ(narrow(label::numericPart(row.text, row.suffix)), narrow(row.part))
            << narrow(row.text);
}

// The range is a start and a length, counted in UTF-16 units.
struct SelectionCase {
    std::u16string text;
    std::u16string suffix;
    label::Range range;
};

// "0.25 s" selects its first four units and leaves the space and the unit out. "– s" has no number
// to pick, so all three units are selected and typing replaces the dash.
TEST(SliderLabelText, AClickSelectsOnlyTheNumber) {
    for (const SelectionCase& row :
         {SelectionCase{u"0.25 s", u"s", {0, 4}}, SelectionCase{u"10 %", u"%", {0, 2}},
          SelectionCase{u"7", u"", {0, 1}}, SelectionCase{u"\u2013 s", u"s", {0, 3}},
          SelectionCase{u"", u"s", {0, 0}}}) {
        const label::Range range = label::numberSelection(row.text, row.suffix);
        EXPECT_EQ(range, row.range)
            << narrow(row.text) << " -> " << range.start << '+' << range.length;
    }
}

// caret is the position in the typed text, and keptCaret is where it must be in the filtered text.
struct TypingCase {
    const char* what;
    std::u16string typed;
    std::size_t caret;
    std::u16string suffix;
    std::u16string text;
    std::size_t keptCaret;
};

void PrintTo(const TypingCase& row, std::ostream* out) {
    *out << row.what;
}

class SliderLabelTyping : public ::testing::TestWithParam<TypingCase> {};

// Text and caret are checked together, since removing a character before the caret has to move the
// caret back as well.
TEST_P(SliderLabelTyping, FiltersTheNumberAndKeepsTheUnit) {
    const TypingCase& row = GetParam();
    const PalemNumericText::Edit edit = label::filterTyping(row.typed, row.caret, row.suffix);
    EXPECT_EQ(narrow(edit.text), narrow(row.text));
    EXPECT_EQ(edit.caret, row.keptCaret);
}

// In "0.2x5 s" the caret stands at 4, just behind the x; dropping the x moves it to 3, still
// between the 2 and the 5. In "0.25 sx" the caret is beyond the unit and comes back to 4, the end
// of the number, so the next digit lands in front of the unit.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliderLabelTyping,
    ::testing::Values(
        TypingCase{"a letter before the unit", u"0.2x5 s", 4, u"s", u"0.25 s", 3},
        TypingCase{"clean text is unchanged", u"0.25 s", 4, u"s", u"0.25 s", 4},
        TypingCase{"typed after the unit: the unit comes back", u"0.25 sx", 7, u"s", u"0.25 s", 4},
        TypingCase{"the unit half deleted comes back", u"0.25 ", 5, u"s", u"0.25 s", 4},
        TypingCase{"no unit", u"1a", 2, u"", u"1", 1},
        TypingCase{"everything replaced by a letter", u"q s", 1, u"s", u" s", 0}));

// An empty value means the text is refused, which differs from a parsed zero.
struct ParseCase {
    const char* what;
    std::u16string numeric;
    std::optional<double> value;
};

void PrintTo(const ParseCase& row, std::ostream* out) {
    *out << row.what;
}

class SliderLabelParse : public ::testing::TestWithParam<ParseCase> {};

// The assertion ends the test if only one side has a value, so both optionals are filled when they
// are dereferenced below.
TEST_P(SliderLabelParse, ReadsOnlyADecimalNumber) {
    const std::optional<double> value = label::parse(GetParam().numeric);
    ASSERT_EQ(value.has_value(), GetParam().value.has_value());
    if (value) {
        EXPECT_EQ(*value, *GetParam().value);
    }
}

// Numbers out of range still parse. A 1 with 400 zeros exceeds the largest double and becomes
// infinity, which the scale then clamps to its upper bound. A 1 after 400 decimal zeros is too
// small and becomes 0. Malformed text and digits outside ASCII give no value.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliderLabelParse,
    ::testing::Values(
        ParseCase{"integer", u"3", 3.0}, ParseCase{"fraction", u"0.25", 0.25},
        ParseCase{"negative", u"-1.5", -1.5}, ParseCase{"leading dot", u".5", 0.5},
        ParseCase{"empty", u"", std::nullopt}, ParseCase{"a minus alone", u"-", std::nullopt},
        ParseCase{"several dots", u"1.2.3", std::nullopt},
        ParseCase{"minus inside", u"1-2", std::nullopt},
        ParseCase{"circled, Arabic-Indic and vulgar", u"\u2460\u0663\u00bd", std::nullopt},
        ParseCase{"Arabic-Indic digits alone", u"\u0663", std::nullopt},
        ParseCase{"too large is infinite", u"1" + std::u16string(400, u'0'), inf},
        ParseCase{"too large negative", u"-9" + std::u16string(400, u'9'), -inf},
        ParseCase{"too small is zero", u"0." + std::u16string(400, u'0') + u"1", 0.0}));

// What typing "①٣½" into the label comes to: kept by the filter, then the number does not
// parse and the value stays.
TEST(SliderLabelText, PastedNumeralsOfOtherKindsLeaveTheValue) {
    const std::u16string typed = u"\u2460\u0663\u00bd s";
    // The caret at 3 stands right behind the three numerals, in front of the space and the unit.
    const PalemNumericText::Edit edit = label::filterTyping(typed, 3, u"s");
    EXPECT_EQ(narrow(edit.text), narrow(typed));
    // numericPart keeps the three numerals, so it is parse that refuses them and not an empty
    // text.
    EXPECT_FALSE(label::parse(label::numericPart(edit.text, u"s")).has_value());
}

} // namespace
} // namespace palem
