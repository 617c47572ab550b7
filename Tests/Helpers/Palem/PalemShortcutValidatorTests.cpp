/*
 * Decides whether a typed shortcut may be used and checks the reason given when it may not. The
 * rules run in a fixed order: a missing modifier is reported first, then a combination the desktop
 * reserves, then an existing owner. A shortcut in the allowed set skips the reserved rows but is
 * still checked for an owner. Key labels, the owner lookup and the allowed set are passed in, so
 * each row can replace them, while the default labels read the shared keyboard layout that the
 * fixture installs.
 */
#include "Helpers/Palem/PalemKeyLabels.h"
#include "Helpers/Palem/PalemShortcutValidator.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace palem {
namespace {

namespace textinput = ferrow::platform::textinput;
using Modifiers = PalemShortcut::Modifiers;
using Problem = PalemShortcutProblem;

// none is the empty set, which is how a bare key reaches the validator.
constexpr Modifiers none{}, control = Modifiers::control, option = Modifiers::option,
                            shift = Modifiers::shift, command = Modifiers::command;

namespace key {
// These codes name key positions, called after what a US keyboard types there. That is why key::y
// can carry the label Z in the German rows.
constexpr std::uint16_t a = 0, h = 4, z = 6, x = 7, c = 8, v = 9, q = 12, w = 13, y = 16,
                        three = 20, four = 21, five = 23, tab = 48, space = 49, grave = 50,
                        escape = 53, comma = 43, m = 46, f5 = 96, f20 = 90;
}

// A German keyboard swaps the keys that type Y and Z; every other key types what a US one does.
std::string germanLabel(std::uint16_t keyCode) {
    // Code 6 reads Y and code 16 reads Z, the reverse of the US labels.
    if (keyCode == key::z)
        return "Y";
    if (keyCode == key::y)
        return "Z";
    // This still reads the current layout, so the function needs one that types US characters for
    // its other keys.
    return PalemKeyLabels::label(keyCode);
}

// Has the same signature as the real label function so that a row can hold either in its function
// pointer.
std::string emptyLabel(std::uint16_t) {
    return {};
}

// Default values let a row state only what matters to it. Rows with designated initialisers must
// name the members in the order declared here. An expected value left empty means the shortcut is
// acceptable.
struct ValidatorRow {
    const char* what{};
    PalemShortcut shortcut{};
    std::optional<Problem> expected{};
    // Who uses the shortcut already; none: free.
    std::optional<std::string> owner{};
    // Puts the row's own shortcut into the allowed set, as for a shortcut that may stand although
    // the desktop reserves it.
    bool allowed = false;
    // A function and not a finished label, because the rows are built before SetUp installs the
    // layout. The label is read only when the test body runs.
    std::string (*keyLabel)(std::uint16_t) = PalemKeyLabels::label;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const ValidatorRow& row, std::ostream* out) {
    *out << row.what;
}

// Names both fields, so a key code and a set of modifiers can't be mixed up in the long tables
// below.
PalemShortcut sc(std::uint16_t keyCode, Modifiers modifiers) {
    return PalemShortcut{.keyCode = keyCode, .modifiers = modifiers};
}

// The message is the complete sentence the user reads, including the shortcut's own text.
Problem reserved(const char* message) {
    return Problem::reserved(message);
}

// One decision per row, with the layout set up anew for each.
class ValidatorTest : public ::testing::TestWithParam<ValidatorRow> {
protected:
    // Labels from a US PC keyboard, as on a machine without an X server.
    void SetUp() override {
        textinput::setCurrentKeyboardLayout(
            std::make_shared<ferrow::platform::x11::X11KeyboardLayout>());
    }
    void TearDown() override { textinput::setCurrentKeyboardLayout(nullptr); }
};

// Runs a row through the validator and checks three things: the problem, its wording, and what the
// owner lookup was asked.
TEST_P(ValidatorTest, Decides) {
    const auto& row = GetParam();
    // Stays empty until the lookup is called, so a lookup that never happened can be told from one
    // that got the wrong shortcut.
    std::optional<PalemShortcut> asked;
    // Captures by reference, which is fine because the lookup is used only during the call below,
    // while asked and row are still alive.
    const PalemShortcutValidator::UsedBy usedBy = [&](const PalemShortcut& shortcut) {
        asked = shortcut;
        return row.owner;
    };
    // Alt+Shift+` is allowed in each run, and no row uses it. The reserved rows must still be
    // refused, which shows that a member of the set lets only itself through.
    std::unordered_set<PalemShortcut> allowing{sc(key::grave, command | shift)};
    if (row.allowed)
        allowing.insert(row.shortcut);

    const auto problem =
        PalemShortcutValidator::problem(row.shortcut, row.keyLabel, usedBy, allowing);

    // Compares two optionals, so a missing problem and an unexpected one both fail here.
    EXPECT_EQ(problem, row.expected);
    // A failed EXPECT_EQ doesn't end the test, so both optionals are checked before they are
    // dereferenced.
    if (problem && row.expected) {
        EXPECT_EQ(problem->message(), row.expected->message());
    }
    // The owner is asked about exactly the shortcut typed, once the earlier rules let it pass.
    if (!problem || std::holds_alternative<Problem::Taken>(problem->kind)) {
        // An empty optional never equals a shortcut, so this also fails when the lookup was
        // skipped. For a missing modifier or a reserved shortcut nothing is asserted about the
        // lookup.
        EXPECT_EQ(asked, row.shortcut);
    }
}

// A reserved row needs an exact match of label and modifiers. For Alt+Shift+3, key 20 gets the
// label "3" and the set is shift and command, which selects the screenshot message. The order in
// which a row joins its modifiers doesn't matter. The row names become test names, so they must be
// unique and use only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    ReservedRows, ValidatorTest,
    ::testing::Values(
        ValidatorRow{"AltQ", sc(key::q, command), reserved("Alt+Q quits apps. Try another.")},
        ValidatorRow{"AltW", sc(key::w, command), reserved("Alt+W closes windows. Try another.")},
        ValidatorRow{"AltM", sc(key::m, command),
                     reserved("Alt+M minimises windows. Try another.")},
        ValidatorRow{"AltComma", sc(key::comma, command),
                     reserved("Alt+, opens settings. Try another.")},
        ValidatorRow{"AltGrave", sc(key::grave, command),
                     reserved("Alt+` switches windows. Try another.")},
        ValidatorRow{"AltTab", sc(key::tab, command),
                     reserved("Alt+Tab switches apps. Try another.")},
        ValidatorRow{"AltC", sc(key::c, command), reserved("Alt+C copies. Try another.")},
        ValidatorRow{"AltV", sc(key::v, command), reserved("Alt+V pastes. Try another.")},
        ValidatorRow{"AltX", sc(key::x, command), reserved("Alt+X cuts. Try another.")},
        ValidatorRow{"AltZ", sc(key::z, command), reserved("Alt+Z undoes. Try another.")},
        ValidatorRow{"AltA", sc(key::a, command), reserved("Alt+A selects all. Try another.")},
        ValidatorRow{"CtrlAltQ", sc(key::q, control | command),
                     reserved("Ctrl+Alt+Q locks the screen. Try another.")},
        ValidatorRow{"AltShift3", sc(key::three, shift | command),
                     reserved("Alt+Shift+3 takes a screenshot. Try another.")},
        ValidatorRow{"AltShift4", sc(key::four, command | shift),
                     reserved("Alt+Shift+4 takes a screenshot. Try another.")},
        ValidatorRow{"AltShift5", sc(key::five, command | shift),
                     reserved("Alt+Shift+5 opens Screenshot. Try another.")}),
    [](const auto& info) { return std::string(info.param.what); });

// Keys whose function this desktop does not have are free, and go on to the owner.
INSTANTIATE_TEST_SUITE_P(NoCounterpartHere, ValidatorTest,
                         ::testing::Values(
                             // An EWMH window manager minimises windows but hides no apps.
                             ValidatorRow{"AltH", sc(key::h, command), std::nullopt},
                             // There is no Spotlight search to open.
                             ValidatorRow{"AltSpace", sc(key::space, command), std::nullopt},
                             // There is no Force Quit window to open.
                             ValidatorRow{"AltSuperEsc", sc(key::escape, option | command),
                                          std::nullopt}),
                         [](const auto& info) { return std::string(info.param.what); });

// The rows pair up to show which rule wins. Alt+Q with an owner is still reported as reserved,
// while Alt+Tab, once allowed, is reported as taken if it has an owner and is free if not. F5
// needs no modifier and F20 passes with Shift alone, but Shift+A is refused. In the German rows
// code 16 reads Z and meets the undo row, while code 6 reads Y and matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, ValidatorTest,
    ::testing::Values(
        // The modifier rule.
        ValidatorRow{"ShiftAlone", sc(key::a, shift), Problem::needsModifier()},
        ValidatorRow{"NoModifier", sc(key::q, none), Problem::needsModifier()},
        ValidatorRow{.what = "NoModifierBeatsAnOwner",
                     .shortcut = sc(key::q, none),
                     .expected = Problem::needsModifier(),
                     .owner = "Window switcher"},
        ValidatorRow{"BareFunctionKeyPasses", sc(key::f5, none), std::nullopt},
        ValidatorRow{"ShiftFunctionKeyPasses", sc(key::f20, shift), std::nullopt},
        ValidatorRow{.what = "BareFunctionKeyGoesOnToTheOwner",
                     .shortcut = sc(key::f5, none),
                     .expected = Problem::taken("App switcher"),
                     .owner = "App switcher"},
        ValidatorRow{"SuperAloneIsAModifier", sc(key::q, option), std::nullopt},
        ValidatorRow{"CtrlAloneIsAModifier", sc(key::w, control), std::nullopt},
        // Modifiers match exactly, never as a superset.
        ValidatorRow{"AltSuperQIsNotAltQ", sc(key::q, option | command), std::nullopt},
        ValidatorRow{"AltSuperWPasses", sc(key::w, option | command), std::nullopt},
        ValidatorRow{"AltShiftQIsNotAltQ", sc(key::q, shift | command), std::nullopt},
        ValidatorRow{"AltEscIsNotAltSuperEsc", sc(key::escape, command), std::nullopt},
        // The allowed set and the owner.
        ValidatorRow{.what = "AllowedSkipsTheReservedRows",
                     .shortcut = sc(key::tab, command),
                     .allowed = true},
        ValidatorRow{.what = "AllowedButOwnedIsTaken",
                     .shortcut = sc(key::tab, command),
                     .expected = Problem::taken("Window switcher"),
                     .owner = "Window switcher",
                     .allowed = true},
        ValidatorRow{"AllowingIsExactNotByModifiers", sc(key::tab, command | shift), std::nullopt},
        ValidatorRow{.what = "ReservedBeatsTaken",
                     .shortcut = sc(key::q, command),
                     .expected = reserved("Alt+Q quits apps. Try another."),
                     .owner = "App switcher"},
        ValidatorRow{"FreeIsAcceptable", sc(key::tab, option), std::nullopt},
        ValidatorRow{.what = "OwnedIsTaken",
                     .shortcut = sc(key::tab, option),
                     .expected = Problem::taken("App switcher"),
                     .owner = "App switcher"},
        // Rows match the label of the user's layout, not the key's position.
        ValidatorRow{.what = "GermanZIsReserved",
                     .shortcut = sc(key::y, command),
                     .expected = reserved("Alt+Z undoes. Try another."),
                     .keyLabel = germanLabel},
        ValidatorRow{.what = "GermanYWhereUSZIsPasses",
                     .shortcut = sc(key::z, command),
                     .keyLabel = germanLabel},
        ValidatorRow{.what = "AnEmptyLabelMatchesNoRow",
                     .shortcut = sc(key::q, command),
                     .keyLabel = emptyLabel}),
    [](const auto& info) { return std::string(info.param.what); });

// The modifier rule must settle Shift+Q before a label is looked up, so whether a key is a
// function key has to be decided from its code.
TEST(Validator, NeedsModifierAsksForNoLabel) {
    int labels = 0;
    const auto problem = PalemShortcutValidator::problem(sc(key::q, shift),
                                                         [&](std::uint16_t) {
                                                             // Counts the calls. The text returned would only
                                                             // matter if the validator went on to the reserved
                                                             // rows.
                                                             ++labels;
                                                             return std::string("Q");
                                                         },
                                                         {}, {});
    EXPECT_EQ(problem, Problem::needsModifier());
    EXPECT_EQ(labels, 0);
}

// Both callbacks may be left out. Alt+Q is reserved in the table above, but without labels it
// matches no row, and without a lookup it has no owner. The modifier rule depends on neither and
// still applies.
TEST(Validator, UnsetCallbacksNameNobodyAndMatchNoRow) {
    EXPECT_EQ(PalemShortcutValidator::problem(sc(key::q, command), {}, {}, {}), std::nullopt);
    EXPECT_EQ(PalemShortcutValidator::problem(sc(key::q, none), {}, {}, {}),
              Problem::needsModifier());
}

// Pairs a problem with its wording and with whether it counts as a warning.
struct ProblemRow {
    const char* what;
    Problem problem;
    const char* message;
    bool isWarning;
};

// Lets a failure show the row's description, which may contain spaces here because these rows
// don't name their tests.
void PrintTo(const ProblemRow& row, std::ostream* out) {
    *out << row.what;
}

class ProblemTest : public ::testing::TestWithParam<ProblemRow> {};

// Looks at the problem values directly, without a validator, so wording and weight are checked
// apart from the decision.
TEST_P(ProblemTest, ReadsAndWeighs) {
    EXPECT_EQ(GetParam().problem.message(), GetParam().message);
    EXPECT_EQ(GetParam().problem.isWarning(), GetParam().isWarning);
}

// Of the three kinds only the missing modifier is a warning. A taken problem stores just the
// owner's name and builds its sentence around it, whereas a reserved one returns its stored text
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProblemTest,
    ::testing::Values(ProblemRow{"reserved is its own text",
                                 Problem::reserved("Alt+Q quits apps. Try another."),
                                 "Alt+Q quits apps. Try another.", false},
                      // The name is put in as it is, without quotation marks.
                      ProblemRow{"taken names the owner", Problem::taken("Window switcher"),
                                 "Already used by Window switcher. Try another.", false},
                      ProblemRow{"needs a modifier warns", Problem::needsModifier(),
                                 "Add Ctrl, Alt or Super", true}));

// The kind takes part in the comparison as well as the text; the validator's table relies on that
// when it compares whole problems.
TEST(Problem, EqualByCaseAndText) {
    EXPECT_EQ(Problem::needsModifier(), Problem::needsModifier());
    EXPECT_EQ(Problem::taken("A"), Problem::taken("A"));
    EXPECT_NE(Problem::taken("A"), Problem::taken("B"));
    // The same text in another case is another problem.
    EXPECT_NE(Problem::taken("A"), Problem::reserved("A"));
}

} // namespace
} // namespace palem
