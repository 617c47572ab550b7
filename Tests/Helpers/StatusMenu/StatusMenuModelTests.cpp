// The status menu's content for each state, the keys line and the pause subtitle.

#include "Helpers/StatusMenu/StatusMenuModel.h"

#include "Tests/Support/SettingsSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using Model = StatusMenuModel;
using Command = Model::Command;
using Mark = Model::Mark;

namespace {

// Key code that the expected lines spell as Tab. The other codes used below come out as Space for
// 49 and F1 for 122.
constexpr std::uint16_t tab = 48;

// Builds one entry of a switcher list. Passing std::nullopt gives a switcher without keys, which
// keysLine leaves out and pauseSubtitle does not count.
SwitcherConfig switcher(unsigned n, SwitcherScope scope, std::optional<Shortcut> shortcut) {
    return {sampleUUID(n), scope, shortcut};
}

// The defaults include command+Tab, so a pause hands that key back to the desktop. The texts write
// command as Alt and option as Super, which is why the expected lines say Alt+Tab.
const std::vector<SwitcherConfig>& commandTab() {
    return SwitcherConfig::defaults();
}

// The counterpart to commandTab(): Tab is used without command, so the desktop's switcher has
// nothing to take over and the subtitle becomes "Its shortcuts are off".
std::vector<SwitcherConfig> optionTab() {
    return {switcher(1, SwitcherScope::allWindows, Shortcut{tab, ModifierSet::option})};
}

// Rows as the table of fixed entries gives them.
Model::Row show(bool enabled) {
    // enabled follows the fifth field of the input, not the icon state alone: the entry is enabled
    // in the paused case and disabled while a password field has the keyboard.
    return Model::Item{"Show Switcher", std::nullopt, Command::showSwitcher,
                       enabled,         std::nullopt, ""};
}
// subtitle has to be the text pauseSubtitle gives for the switchers of the same case.
Model::Row pause(std::string subtitle) {
    return Model::Item{"Pause Ferrow", subtitle, Command::togglePause, true, std::nullopt, ""};
}
// checked fills an optional that the other entries leave empty, so an unchecked entry, as in the
// paused case, still differs from one that has no check state.
Model::Row learn(bool checked) {
    return Model::Item{
        "Learn from How I Switch", std::nullopt, Command::toggleLearning, true, checked, ""};
}
// An enabled entry with neither subtitle nor check state. key stays empty unless the entry has a
// key of its own, as "," for the settings and "q" for quitting.
Model::Row plain(std::string title, Command command, std::string key = "") {
    return Model::Item{title, std::nullopt, command, true, std::nullopt, key};
}
// A Row can be a Separator as well as an Item, so a missing, doubled or misplaced divider fails
// the comparison of the rows too.
const Model::Row separator = Model::Separator{};

// Appends the five rows that close the menu in each state, so a case lists only what comes before
// them. rows is a copy, which leaves the shared test parameter untouched.
std::vector<Model::Row> withFixedTail(std::vector<Model::Row> rows) {
    rows.insert(rows.end(), {separator, plain("Settings…", Command::settings, ","),
                             plain("About Ferrow", Command::about), separator,
                             plain("Quit Ferrow", Command::quit, "q")});
    return rows;
}

// Expected in two places: below the pause entry while Ferrow is on, and in the header once it is
// paused.
const std::string commandTabAnswers = "The desktop’s own switcher answers Alt+Tab";
// No layout is installed here: the fallback US layout names the key left of 1.
const std::string defaultKeys = "Alt+Tab switches windows · Alt+` within an app";

// One input and the menu expected from it. name becomes part of the test's name, so it must be
// unique in its list and hold only letters, digits and underscores.
struct StateCase {
    std::string name;
    // Filled by position: icon state, whether setup is finished, whether learning is on, the
    // switchers, whether the switcher can be shown, and a text on unbinding keys that only one
    // case gives.
    Model::Input input;
    Mark mark;
    std::string title;
    std::string subtitle;
    std::vector<Model::Row> rows;
};

class StatusMenuStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(StatusMenuStates, HeaderAndEntriesFollowTheState) {
    const auto& expected = GetParam();
    const Model model(expected.input);
    EXPECT_EQ(model.mark, expected.mark);
    EXPECT_EQ(model.title, expected.title);
    EXPECT_EQ(model.subtitle, expected.subtitle);
    EXPECT_EQ(model.rows, withFixedTail(expected.rows));
}

// An unfinished setup drops the pause and learning entries even though the input says on and
// learning. Pausing swaps the pause entry for a resume entry above the first divider and moves its
// subtitle to the header. Without Accessibility there is nothing to pause, so that entry is gone.
// A text on unbinding keys replaces the keys line and turns the mark into a warning, while the
// title stays "Ferrow is on".
INSTANTIATE_TEST_SUITE_P(
    , StatusMenuStates,
    ::testing::Values(
        // Onboarding comes first, whatever the takeover says.
        StateCase{"notSetUp",
                  {MenuBarIconState::on, false, true, commandTab(), false},
                  Mark::off,
                  "Ferrow is not set up yet",
                  "Nothing is switched until setup is finished",
                  {plain("Finish Setup…", Command::finishSetup), show(false)}},
        StateCase{"on",
                  {MenuBarIconState::on, true, true, commandTab(), true},
                  Mark::on,
                  "Ferrow is on",
                  defaultKeys,
                  {show(true), separator, pause(commandTabAnswers), learn(true)}},
        // The window manager keeps Alt-Tab: the header says what to unbind.
        StateCase{"onButAltTabIsTheWindowManagers",
                  {MenuBarIconState::on, true, true, commandTab(), true,
                   "Unbind Alt+Tab and Alt+Shift+Tab in the settings of KWin"},
                  Mark::warning,
                  "Ferrow is on",
                  "Unbind Alt+Tab and Alt+Shift+Tab in the settings of KWin",
                  {show(true), separator, pause(commandTabAnswers), learn(true)}},
        StateCase{
            "paused",
            {MenuBarIconState::paused, true, false, commandTab(), true},
            Mark::off,
            "Ferrow is paused",
            commandTabAnswers,
            {plain("Resume Ferrow", Command::togglePause), show(true), separator, learn(false)}},
        StateCase{"secureInput",
                  {MenuBarIconState::secureInput, true, true, optionTab(), false},
                  Mark::lock,
                  "Ferrow is waiting",
                  "A password field has the keyboard",
                  {show(false), separator, pause("Its shortcuts are off"), learn(true)}},
        StateCase{"needsAccessibility",
                  {MenuBarIconState::needsAccessibility, true, true, optionTab(), false},
                  Mark::warning,
                  "Ferrow needs Accessibility",
                  "Its shortcuts are off",
                  {plain("Open Accessibility Settings…", Command::openAccessibility), show(false),
                   separator, learn(true)}}),
    [](const auto& info) { return info.param.name; });

struct KeysCase {
    std::string name;
    std::vector<SwitcherConfig> switchers;
    std::string line;
};

class KeysLine : public ::testing::TestWithParam<KeysCase> {};

// keysLine keeps the order of the switchers and joins the parts with a middle dot. The wording
// after the keys comes from the scope alone.
TEST_P(KeysLine, ListsEveryShortcutInOrder) {
    EXPECT_EQ(Model::keysLine(GetParam().switchers), GetParam().line);
}

// Listed in a different order from the expected "Ctrl+Alt+Shift+Super", which shows that the line
// orders modifiers itself and does not follow the initializer.
const ModifierSet allFour{ModifierSet::command, ModifierSet::shift, ModifierSet::option,
                          ModifierSet::control};

// In "five", six switchers give five parts, because the third has no shortcut. An empty list and a
// list without any shortcut read the same.
INSTANTIATE_TEST_SUITE_P(
    , KeysLine,
    ::testing::Values(
        KeysCase{"defaults", SwitcherConfig::defaults(), defaultKeys},
        KeysCase{"noShortcut",
                 {switcher(1, SwitcherScope::allWindows, std::nullopt),
                  switcher(2, SwitcherScope::currentApp, std::nullopt)},
                 "No shortcut is set"},
        KeysCase{"noSwitcher", {}, "No shortcut is set"},
        KeysCase{"five",
                 {switcher(1, SwitcherScope::allWindows, Shortcut{tab, ModifierSet::command}),
                  switcher(2, SwitcherScope::currentApp, Shortcut{tab, ModifierSet::option}),
                  switcher(3, SwitcherScope::currentSpace, std::nullopt),
                  switcher(4, SwitcherScope::currentSpace, Shortcut{122, ModifierSet::control}),
                  switcher(5, SwitcherScope::allWindows, Shortcut{49, allFour}),
                  switcher(6, SwitcherScope::currentApp, Shortcut{tab, ModifierSet::shift})},
                 "Alt+Tab switches windows · Super+Tab within an app · Ctrl+F1 on this desktop · "
                 "Ctrl+Alt+Shift+Super+Space switches windows · Shift+Tab within an app"}),
    [](const auto& info) { return info.param.name; });

struct PauseCase {
    std::string name;
    std::vector<SwitcherConfig> switchers;
    std::string subtitle;
};

class PauseSubtitle : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseSubtitle, SaysWhetherTheSystemSwitcherAnswers) {
    EXPECT_EQ(Model::pauseSubtitle(GetParam().switchers), GetParam().subtitle);
}

// The desktop's switcher answers if any switcher in the list uses command+Tab, with or without
// shift; in "commandShiftTab" it is the second one. Adding control, using option instead, or
// pressing key 50 with command does not count.
INSTANTIATE_TEST_SUITE_P(
    , PauseSubtitle,
    ::testing::Values(
        PauseCase{"commandTab", SwitcherConfig::defaults(), commandTabAnswers},
        PauseCase{"commandShiftTab",
                  {switcher(1, SwitcherScope::allWindows, std::nullopt),
                   switcher(2, SwitcherScope::currentSpace,
                            Shortcut{tab, {ModifierSet::command, ModifierSet::shift}})},
                  commandTabAnswers},
        PauseCase{"optionTab", optionTab(), "Its shortcuts are off"},
        PauseCase{"controlCommandTab",
                  {switcher(1, SwitcherScope::allWindows,
                            Shortcut{tab, {ModifierSet::command, ModifierSet::control}})},
                  "Its shortcuts are off"},
        PauseCase{"commandOtherKey",
                  {switcher(1, SwitcherScope::allWindows, Shortcut{50, ModifierSet::command})},
                  "Its shortcuts are off"},
        PauseCase{"noShortcut",
                  {switcher(1, SwitcherScope::allWindows, std::nullopt)},
                  "Its shortcuts are off"}),
    [](const auto& info) { return info.param.name; });

// Checks both edges of the range: -1 and 8 lie just outside it. A raw number has to be turned into
// a Command through this function, since a plain cast would accept any value.
TEST(StatusMenuCommand, OnlyRawValuesZeroToSevenAreCommands) {
    EXPECT_EQ(Model::command(-1), std::nullopt);
    EXPECT_EQ(Model::command(0), Command::showSwitcher);
    EXPECT_EQ(Model::command(7), Command::quit);
    EXPECT_EQ(Model::command(8), std::nullopt);
}

} // namespace
