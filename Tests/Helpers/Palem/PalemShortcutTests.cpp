/*
 * Turns a key code and a set of modifiers into text and checks each stage: the label of one key,
 * the order in which modifiers read, and the keycaps, compact and spoken forms of a whole
 * shortcut. Key labels depend on the current keyboard layout, which is shared state outside the
 * tests, so fixtures install a layout before a test and clear it afterwards. Tables of rows drive
 * the parameterised tests, while the plain tests cover event flags, set operations, equality and
 * hashing.
 */
#include "Helpers/Palem/PalemKeyLabels.h"
#include "Helpers/Palem/PalemShortcut.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace palem {
namespace {

namespace et = ferrow::platform::eventtap;
namespace textinput = ferrow::platform::textinput;
using Modifiers = PalemShortcut::Modifiers;
using Strings = std::vector<std::string>;

// A single modifier is itself a Modifiers set, so these names can be listed in braces, joined with
// | or compared directly with the result of a set operation.
constexpr Modifiers control = Modifiers::control, option = Modifiers::option,
                    shift = Modifiers::shift, command = Modifiers::command;

// Installs a keyboard layout for one test and takes it away again, as a backend does.
class LayoutTest : public ::testing::Test {
protected:
    // Replaces whatever layout is current for the whole process. A test that calls this relies on
    // TearDown to undo it.
    void install(std::shared_ptr<const textinput::KeyboardLayout> layout) {
        textinput::setCurrentKeyboardLayout(std::move(layout));
    }
    // GoogleTest runs this even when an expectation in the test body failed, so a scripted layout
    // can't leak into the tests that follow and change their labels.
    void TearDown() override { textinput::setCurrentKeyboardLayout(nullptr); }
};

// The layout of a machine without an X server: a US PC keyboard's characters.
class FallbackLayoutTest : public LayoutTest {
protected:
    // Runs once per test, and for parameterised tests once per row, so no row sees a layout object
    // that another row used.
    void SetUp() override { install(std::make_shared<ferrow::platform::x11::X11KeyboardLayout>()); }
};

// One key code and the label it must get. The text in what only explains a failure; it takes no
// part in the check.
struct LabelCase {
    const char* what;
    std::uint16_t keyCode;
    const char* label;
};

// Takes WithParamInterface rather than TestWithParam because the layout fixture already derives
// from ::testing::Test, and TestWithParam would bring in that base a second time.
class KeyLabelTest : public FallbackLayoutTest, public ::testing::WithParamInterface<LabelCase> {};

// label returns a std::string, so comparing it with the row's C string compares the characters and
// not the pointers.
TEST_P(KeyLabelTest, LabelsKey) {
    EXPECT_EQ(PalemKeyLabels::label(GetParam().keyCode), GetParam().label) << GetParam().what;
}

// The rows cover three sources of a label: fixed names such as Tab, the character the layout
// gives, and the fallback "Key " plus the code in decimal. Labels are not unique: codes 36 and 76
// both read Enter, so a label can't be turned back into one key code. Code 65535 is the largest a
// std::uint16_t holds and must still get a label.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyLabelTest,
    ::testing::Values(
        LabelCase{"letter Q", 12, "Q"}, LabelCase{"letter A", 0, "A"},
        LabelCase{"letter Z", 6, "Z"}, LabelCase{"digit 1", 18, "1"},
        LabelCase{"digit 5, out of numeric order", 23, "5"}, LabelCase{"digit 0", 29, "0"},
        LabelCase{"comma", 43, ","}, LabelCase{"grave, left of 1", 50, "`"},
        LabelCase{"keypad 7", 89, "7"}, LabelCase{"Tab", 48, "Tab"},
        LabelCase{"Space is a word", 49, "Space"}, LabelCase{"Return is Enter", 36, "Enter"},
        LabelCase{"Delete is Backspace", 51, "Backspace"},
        LabelCase{"Forward Delete is Delete", 117, "Delete"}, LabelCase{"Escape", 53, "Esc"},
        LabelCase{"keypad Enter", 76, "Enter"}, LabelCase{"Left", 123, "←"},
        LabelCase{"Right", 124, "→"}, LabelCase{"Down", 125, "↓"}, LabelCase{"Up", 126, "↑"},
        LabelCase{"Home", 115, "Home"}, LabelCase{"End", 119, "End"},
        LabelCase{"Page Up", 116, "Page Up"}, LabelCase{"Page Down", 121, "Page Down"},
        LabelCase{"F1", 122, "F1"}, LabelCase{"F5", 96, "F5"}, LabelCase{"F12", 111, "F12"},
        LabelCase{"F17", 64, "F17"}, LabelCase{"F20", 90, "F20"},
        LabelCase{"a key without a character (Insert)", 114, "Key 114"},
        LabelCase{"a modifier key (left Alt)", 55, "Key 55"},
        LabelCase{"a code without a key", 10, "Key 10"},
        LabelCase{"the largest code", 65535, "Key 65535"}));

// Offscreen and in tests no backend installs a layout: a US PC keyboard's still names the keys.
TEST(KeyLabelWithoutLayout, TheUSLayoutNamesTheKeys) {
    // This test has no fixture, so it clears the layout itself instead of counting on what ran
    // before it.
    textinput::setCurrentKeyboardLayout(nullptr);
    EXPECT_EQ(PalemKeyLabels::label(12), "Q");
    EXPECT_EQ(PalemKeyLabels::label(50), "`");
    EXPECT_EQ(PalemKeyLabels::label(42), "\\");
    EXPECT_EQ(PalemKeyLabels::label(89), "7");
    EXPECT_EQ(PalemKeyLabels::label(48), "Tab");
    EXPECT_EQ(PalemKeyLabels::label(90), "F20");
    // Codes 114 and 10 fall back to their number here too, just as they do with a layout
    // installed.
    EXPECT_EQ(PalemKeyLabels::label(114), "Key 114");
    EXPECT_EQ(PalemKeyLabels::label(10), "Key 10");
}

// A layout that types what the test says, to pin what the labels make of it.
class ScriptedLayout final : public textinput::KeyboardLayout {
public:
    // The map is taken by value and moved in, so the layout owns its texts and the caller's map
    // may go away.
    explicit ScriptedLayout(std::map<std::uint16_t, std::string> texts)
        : texts_(std::move(texts)) {}
    // A code that is not in the map gives nullopt, while a code mapped to an empty text gives a
    // present but empty string. The labels have to cope with both answers.
    std::optional<std::string> displayText(std::uint16_t keyCode) const override {
        auto text = texts_.find(keyCode);
        return text == texts_.end() ? std::nullopt : std::optional(text->second);
    }

private:
    std::map<std::uint16_t, std::string> texts_;
};

// Pins the order of sources and the clean-up of layout text. Key 13 types " ß\n": trimming leaves
// "ß", and upper-casing makes that "SS", so a label can have more characters than the layout's
// text. Key 12 shows that upper-casing reaches beyond ASCII, and key 14 that a no-break space
// counts as white space.
TEST_F(LayoutTest, LayoutTextIsTrimmedAndUpperCased) {
    install(std::make_shared<ScriptedLayout>(std::map<std::uint16_t, std::string>{
        {12, "й"}, {13, " ß\n"}, {14, "\u00a0"}, {15, ""}, {16, " \t"}, {48, "x"}, {122, "y"}}));
    EXPECT_EQ(PalemKeyLabels::label(12), "Й");
    EXPECT_EQ(PalemKeyLabels::label(13), "SS");
    // Only white space, or nothing at all, is no character.
    EXPECT_EQ(PalemKeyLabels::label(14), "Key 14");
    EXPECT_EQ(PalemKeyLabels::label(15), "Key 15");
    EXPECT_EQ(PalemKeyLabels::label(16), "Key 16");
    // Named and function keys come before the layout.
    EXPECT_EQ(PalemKeyLabels::label(48), "Tab");
    EXPECT_EQ(PalemKeyLabels::label(122), "F1");
}

// Checks both directions: a listed code must be a function key and an unlisted one below 200 must
// not. The codes are scattered, with F17 at 64 and F20 at 90, so a simple range test could not
// replace the list.
TEST(FunctionKeys, AreExactlyTheTwentyCodes) {
    const std::vector<std::uint16_t> codes{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                           103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    // The highest listed code is 122, so the loop passes over the whole list. A code entered twice
    // would count 2 and fail.
    for (std::uint16_t code = 0; code < 200; ++code)
        EXPECT_EQ(PalemKeyLabels::isFunctionKey(code), std::ranges::count(codes, code) == 1)
            << code;
}

// Event flags carry more than modifiers, such as the Caps Lock, Fn and keypad bits. These must
// drop out, or the same keys pressed with Caps Lock on would compare as a different shortcut.
TEST(Modifiers, FromEventFlagsKeepsOnlyTheFourModifiers) {
    EXPECT_TRUE(Modifiers::fromEventFlags(et::kCGEventFlagMaskAlphaShift |
                                          et::kCGEventFlagMaskSecondaryFn |
                                          et::kCGEventFlagMaskNumericPad | 0x2)
                    .isEmpty());
    // 0x40000 is control and 0x100000 is command. The raw value 9 is 1 + 8, so the set uses its
    // own small bits and not the event's.
    auto controlCommand = Modifiers::fromEventFlags(0x40000 | 0x100000);
    EXPECT_EQ(controlCommand.rawValue, 9);
    EXPECT_EQ(controlCommand.keycaps(), (Strings{"Ctrl", "Alt"}));
    EXPECT_EQ(Modifiers::fromEventFlags(0x20000 | 0x80000), (Modifiers{shift, option}));
}

TEST(Modifiers, EventFlagsRoundTrip) {
    // The values 0 to 15 are all the subsets of four bits, so no combination may gain or lose a
    // modifier on the way to event flags and back.
    for (std::int64_t raw = 0; raw < 16; ++raw)
        EXPECT_EQ(Modifiers::fromEventFlags(Modifiers(raw).eventFlags()), Modifiers(raw)) << raw;
    // The round trip alone would also pass if both directions shared the same wrong bits;
    // comparing with literal flags rules that out.
    EXPECT_EQ((Modifiers{control, option, shift, command}).eventFlags(),
              et::CGEventFlags{0x40000 | 0x80000 | 0x20000 | 0x100000});
}

// Keeps the modifiers in a vector because the order of insertion is part of the case, and a set
// would lose it.
struct OrderCase {
    std::vector<Modifiers> inserted;
    Strings keycaps;
    Strings spoken;
    const char* compact;
};

class ModifierOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Inserts the members one at a time into an empty set. The order of the output must then come from
// the set's own fixed reading order.
TEST_P(ModifierOrderTest, ReadsCtrlAltShiftSuperWhateverTheInsertionOrder) {
    Modifiers set;
    for (auto member : GetParam().inserted)
        set.insert(member);
    EXPECT_EQ(set.keycaps(), GetParam().keycaps);
    EXPECT_EQ(set.spokenNames(), GetParam().spoken);
    EXPECT_EQ(set.compactDescription(), GetParam().compact);
}

// In the second row command goes in first and control last, yet the text starts with Ctrl. The
// empty set gives empty lists and an empty string, with no stray plus sign.
INSTANTIATE_TEST_SUITE_P(
    Sets, ModifierOrderTest,
    ::testing::Values(OrderCase{{}, {}, {}, ""},
                      // Command is Alt and option is Super, by position on a PC keyboard.
                      OrderCase{{command, shift, option, control},
                                {"Ctrl", "Alt", "Shift", "Super"},
                                {"Ctrl", "Alt", "Shift", "Super"},
                                "Ctrl+Alt+Shift+Super"},
                      OrderCase{
                          {shift, control}, {"Ctrl", "Shift"}, {"Ctrl", "Shift"}, "Ctrl+Shift"},
                      OrderCase{{option, command}, {"Alt", "Super"}, {"Alt", "Super"}, "Alt+Super"},
                      OrderCase{{command}, {"Alt"}, {"Alt"}, "Alt"},
                      // A bit beyond the four is carried but never shown.
                      OrderCase{{Modifiers(16), shift}, {"Shift"}, {"Shift"}, "Shift"}));

// Works through two sets that share only shift, so each operator gives a different result and one
// can't pass for another.
TEST(Modifiers, SetAlgebra) {
    const Modifiers a{control, shift}, b{shift, command};
    EXPECT_EQ(a | b, (Modifiers{control, shift, command}));
    EXPECT_EQ(a & b, shift);
    EXPECT_EQ(a ^ b, (Modifiers{control, command}));
    EXPECT_EQ(a - b, control);
    EXPECT_TRUE(Modifiers{control}.isSubset(a));
    EXPECT_TRUE(a.isSuperset(control));
    EXPECT_FALSE(a.isSubset(b));
    EXPECT_TRUE(Modifiers{control}.isDisjoint(b));
    auto c = a;
    // update adds the members of b and returns those that c already had. Here c holds control and
    // shift, so shift comes back and command is new.
    EXPECT_EQ(c.update(b), shift);
    EXPECT_EQ(c, (Modifiers{control, shift, command}));
    // Taking control and shift away from the three members leaves command alone, and removing that
    // must leave an empty set.
    c.subtract(a);
    EXPECT_EQ(c, command);
    c.remove(command);
    EXPECT_TRUE(c.isEmpty());
}

// One shortcut with its three readings. The braces in the rows give the key code first and then
// the modifiers.
struct DescriptionCase {
    PalemShortcut shortcut;
    Strings keycaps;
    const char* compact;
    const char* spoken;
};

class ShortcutDescriptionTest : public FallbackLayoutTest,
                                public ::testing::WithParamInterface<DescriptionCase> {};

// The caps are the parts, the compact form joins them with plus signs, and the spoken form joins
// them with spaces.
TEST_P(ShortcutDescriptionTest, DescribesShortcut) {
    const auto& c = GetParam();
    EXPECT_EQ(c.shortcut.keycaps(), c.keycaps);
    EXPECT_EQ(c.shortcut.compactDescription(), c.compact);
    EXPECT_EQ(c.shortcut.spokenDescription(), c.spoken);
}

// For {36, {command, control}} the modifiers are sorted to Ctrl, Alt and the key's label Enter
// comes last, giving "Ctrl+Alt+Enter". Without modifiers the key stands alone and has no leading
// separator, as with Backspace.
INSTANTIATE_TEST_SUITE_P(
    Examples, ShortcutDescriptionTest,
    ::testing::Values(
        DescriptionCase{{48, command}, {"Alt", "Tab"}, "Alt+Tab", "Alt Tab"},
        DescriptionCase{
            {48, {shift, command}}, {"Alt", "Shift", "Tab"}, "Alt+Shift+Tab", "Alt Shift Tab"},
        DescriptionCase{{50, option}, {"Super", "`"}, "Super+`", "Super `"},
        DescriptionCase{{50, command}, {"Alt", "`"}, "Alt+`", "Alt `"},
        DescriptionCase{
            {36, {command, control}}, {"Ctrl", "Alt", "Enter"}, "Ctrl+Alt+Enter", "Ctrl Alt Enter"},
        DescriptionCase{
            {23, {command, shift}}, {"Alt", "Shift", "5"}, "Alt+Shift+5", "Alt Shift 5"},
        DescriptionCase{{49, command}, {"Alt", "Space"}, "Alt+Space", "Alt Space"},
        DescriptionCase{{53, control}, {"Ctrl", "Esc"}, "Ctrl+Esc", "Ctrl Esc"},
        DescriptionCase{{51, {}}, {"Backspace"}, "Backspace", "Backspace"},
        DescriptionCase{{117, shift}, {"Shift", "Delete"}, "Shift+Delete", "Shift Delete"},
        DescriptionCase{{116, option}, {"Super", "Page Up"}, "Super+Page Up", "Super Page Up"},
        DescriptionCase{{121, {}}, {"Page Down"}, "Page Down", "Page Down"},
        DescriptionCase{{115, control}, {"Ctrl", "Home"}, "Ctrl+Home", "Ctrl Home"},
        DescriptionCase{{119, {}}, {"End"}, "End", "End"},
        // Arrows stay arrows on the cap and are spoken by name; other keys by their label.
        DescriptionCase{{123, option}, {"Super", "←"}, "Super+←", "Super Left Arrow"},
        DescriptionCase{{126, {}}, {"↑"}, "↑", "Up Arrow"},
        DescriptionCase{{125, shift}, {"Shift", "↓"}, "Shift+↓", "Shift Down Arrow"},
        DescriptionCase{{12, option}, {"Super", "Q"}, "Super+Q", "Super Q"},
        DescriptionCase{{96, {}}, {"F5"}, "F5", "F5"},
        DescriptionCase{{10, {command, control}},
                        {"Ctrl", "Alt", "Key 10"},
                        "Ctrl+Alt+Key 10",
                        "Ctrl Alt Key 10"}));

// spokenCap starts from the text on a cap and not from a key code, so it can also be handed a
// modifier's name or a range such as "1–9".
TEST(KeyLabels, ACapIsSpokenAsItsNamedKey) {
    EXPECT_EQ(PalemKeyLabels::spokenCap("↑"), "Up Arrow");
    EXPECT_EQ(PalemKeyLabels::spokenCap("←"), "Left Arrow");
    EXPECT_EQ(PalemKeyLabels::spokenCap("Page Up"), "Page Up");
    // Caps that name no key of the table read as they are.
    EXPECT_EQ(PalemKeyLabels::spokenCap("Super"), "Super");
    EXPECT_EQ(PalemKeyLabels::spokenCap("1–9"), "1–9");
    EXPECT_EQ(PalemKeyLabels::spokenCap(""), "");
}

TEST(PalemShortcut, EqualityAndHashTakeBothFields) {
    const PalemShortcut shortcut{48, command};
    EXPECT_EQ(shortcut, (PalemShortcut{48, command}));
    EXPECT_NE(shortcut, (PalemShortcut{48, option}));
    EXPECT_NE(shortcut, (PalemShortcut{50, command}));
    // A std::hash for shortcuts is what lets them be kept in a std::unordered_set, where equal
    // shortcuts must hash alike. The last check rejects a plain exclusive or of the two fields: 1
    // ^ 8 and 8 ^ 1 are both 9.
    std::hash<PalemShortcut> hash;
    EXPECT_EQ(hash(shortcut), hash(PalemShortcut{48, command}));
    // Key code and modifiers do not cancel out when swapped.
    EXPECT_NE(hash(PalemShortcut{1, Modifiers(8)}), hash(PalemShortcut{8, Modifiers(1)}));
}

} // namespace
} // namespace palem
