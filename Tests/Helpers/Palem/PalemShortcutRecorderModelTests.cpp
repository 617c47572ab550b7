/*
 * Replays scripted key presses and calls on a shortcut recorder's model and checks what it then
 * shows and what it reported. A row gives the starting shortcut, an optional default and a list of
 * steps; the test runs the steps in order on one model, collects the values passed to the two
 * callbacks, then compares the end state and both lists. Recording starts by request, goes on
 * after a refused key, and ends with an accepted or cancelling one. The tests at the end cover
 * custom labels, announcements and a handler that writes back.
 */
#include "Helpers/Palem/PalemShortcutRecorderModel.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace palem {
namespace {

namespace textinput = ferrow::platform::textinput;
using Modifiers = PalemShortcut::Modifiers;
using Problem = PalemShortcutProblem;
using Strings = std::vector<std::string>;
using Shortcut = std::optional<PalemShortcut>;

// The names differ from the caps shown: command is labelled Alt and option is labelled Super,
// while control is Ctrl. A row that presses command with Tab therefore expects Alt and Tab.
constexpr Modifiers none{}, control = Modifiers::control, option = Modifiers::option,
                            shift = Modifiers::shift, command = Modifiers::command;

namespace key {
// The model takes key codes, not characters. delete and return are C++ keywords, so these two keys
// go by other names.
constexpr std::uint16_t q = 12, w = 13, tab = 48, backspace = 51, escape = 53, del = 117,
                        grave = 50, f5 = 96, returnKey = 36;
}

PalemShortcut sc(std::uint16_t keyCode, Modifiers modifiers) {
    return PalemShortcut{.keyCode = keyCode, .modifiers = modifiers};
}

// The three play fixed parts: altTab is on the allowed list of every row's model, superTab already
// has an owner there, and ctrlSuperQ is neither.
const PalemShortcut altTab = sc(key::tab, command), superTab = sc(key::tab, option),
                    ctrlSuperQ = sc(key::q, control | option);

// What a field hands the model, in order.
struct Start {};
// consumed is false where the field has to let the key go on, as when nothing is being recorded or
// a plain Tab ends the recording.
struct Key {
    std::uint16_t keyCode;
    Modifiers modifiers;
    // What keyDown answers.
    bool consumed = true;
};
// The whole set held at that moment, not what changed: Held{none} after Held{command} means that
// command was released.
struct Held {
    Modifiers modifiers;
};
struct Cancel {};
struct Clear {};
struct Reset {};
// An empty shortcut removes the one in the model.
struct SetFromOutside {
    Shortcut shortcut;
};
// Inherits the call operator of each lambda, so std::visit picks one by the step's type. No lambda
// takes just any type, so a new kind of step does not compile until it gets its own.
template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

using Step = std::variant<Start, Key, Held, Cancel, Clear, Reset, SetFromOutside>;

// What the model shows afterwards; unset fields are not checked.
struct Shows {
    std::optional<bool> recording{};
    std::optional<Strings> keycaps{};
    // Two optionals are nested where having no value is itself an answer. The outer one says
    // whether to check and the inner one is what is expected, so std::optional<Problem>() checks
    // that there is no problem.
    std::optional<std::optional<std::string>> placeholder{};
    std::optional<std::optional<std::string>> hint{};
    std::optional<std::optional<Problem>> problem{};
    std::optional<bool> showsClear{};
    std::optional<bool> showsReset{};
    std::optional<std::optional<std::string>> resetTitle{};
    std::optional<std::string> accessibilityValue{};
    // Shortcut() fills the outer optional with an empty one and so checks that the model has no
    // shortcut.
    std::optional<Shortcut> shortcut{};
};

// shows checks only what a row fills in, but the two lists are compared in every row: leaving them
// out claims that the callbacks are never called.
struct ModelRow {
    // Ends up in the test's name, so it holds no spaces and is unique within its group.
    const char* what{};
    Shortcut shortcut{};
    Shortcut defaultShortcut{};
    std::vector<Step> steps{};
    Shows shows{};
    // Every value onChange was called with, and every onRecordingChange.
    std::vector<Shortcut> changes{};
    // A finished recording reads true, false; a lone true means that it is still going on.
    std::vector<bool> recordingChanges{};
};

void PrintTo(const ModelRow& row, std::ostream* out) {
    *out << row.what;
}

class RecorderModelTest : public ::testing::TestWithParam<ModelRow> {
protected:
    // The layout is not part of the model but set through a free function, so it would outlast the
    // test if TearDown did not take it away.
    void SetUp() override {
        textinput::setCurrentKeyboardLayout(
            std::make_shared<ferrow::platform::x11::X11KeyboardLayout>());
    }
    void TearDown() override { textinput::setCurrentKeyboardLayout(nullptr); }
};

// The switcher that owns Super+Tab, and Alt+Tab allowed, as the settings pane sets them up.
PalemShortcutRecorderModel::Configuration configuration(const ModelRow& row) {
    return {.shortcut = row.shortcut,
            .defaultShortcut = row.defaultShortcut,
            .usedBy = [](const PalemShortcut& shortcut) -> std::optional<std::string> {
                // The whole shortcut has to match: Tab with control added to option has no owner,
                // and a row below records it.
                if (shortcut == superTab)
                    return "App switcher";
                return std::nullopt;
            },
            .allowing = {altTab}};
}

TEST_P(RecorderModelTest, Shows) {
    const auto& row = GetParam();
    PalemShortcutRecorderModel model(configuration(row));
    std::vector<Shortcut> changes;
    std::vector<bool> recordingChanges;
    // Set after construction and before the first step, so the lists hold every call that the
    // steps cause.
    model.onChange = [&](const Shortcut& shortcut) { changes.push_back(shortcut); };
    model.onRecordingChange = [&](bool recording) { recordingChanges.push_back(recording); };

    // Nothing is compared between steps except the answer to a key. A recording that starts and
    // ends on the way shows only in the two lists.
    for (const auto& step : row.steps) {
        std::visit(Overloaded{
                       [&](const Start&) { model.startRecording(); },
                       [&](const Key& key) {
                           // A row may press several keys, so the message names the one whose
                           // answer was wrong.
                           EXPECT_EQ(model.keyDown(key.keyCode, key.modifiers), key.consumed)
                               << "key " << key.keyCode << " with " << key.modifiers.rawValue;
                       },
                       [&](const Held& held) { model.modifiersChanged(held.modifiers); },
                       [&](const Cancel&) { model.cancel(); },
                       [&](const Clear&) { model.clear(); },
                       [&](const Reset&) { model.resetToDefault(); },
                       [&](const SetFromOutside& outside) { model.setShortcut(outside.shortcut); },
                   },
                   step);
    }

    const auto& shows = row.shows;
    // Tests whether the row gives a value, not the value itself: an expected false is compared as
    // well.
    if (shows.recording) {
        EXPECT_EQ(model.isRecording(), *shows.recording);
    }
    if (shows.keycaps) {
        EXPECT_EQ(model.keycaps(), *shows.keycaps);
    }
    if (shows.placeholder) {
        EXPECT_EQ(model.placeholder(), *shows.placeholder);
    }
    if (shows.hint) {
        EXPECT_EQ(model.hint(), *shows.hint);
    }
    if (shows.problem) {
        EXPECT_EQ(model.problem(), *shows.problem);
    }
    if (shows.showsClear) {
        EXPECT_EQ(model.showsClear(), *shows.showsClear);
    }
    if (shows.showsReset) {
        EXPECT_EQ(model.showsReset(), *shows.showsReset);
    }
    if (shows.resetTitle) {
        EXPECT_EQ(model.resetTitle(), *shows.resetTitle);
    }
    if (shows.accessibilityValue) {
        EXPECT_EQ(model.accessibilityValue(), *shows.accessibilityValue);
    }
    if (shows.shortcut) {
        EXPECT_EQ(model.shortcut(), *shows.shortcut);
    }
    // Whole lists are compared, so a repeated call or a wrong order fails, not just a wrong last
    // value.
    EXPECT_EQ(changes, row.changes);
    EXPECT_EQ(recordingChanges, row.recordingChanges);
    // Nothing of a recording outlives it.
    if (!model.isRecording()) {
        EXPECT_TRUE(model.pressed().empty());
        EXPECT_EQ(model.problem(), std::nullopt);
    }
}

// The hint is expected right after the start and again once a new modifier has cleared a refusal.
const std::string hintText = "Esc to cancel · Backspace to clear";

// A key pressed while recording is an attempt, unless it is one of the special keys in the next
// group. Q alone is refused for want of a modifier: the recording goes on, Q stays in keycaps and
// no change is reported. Pressing a modifier then drops the refusal, but releasing one does not,
// so after Alt+W the caps still read Alt and W. An accepted attempt such as Ctrl+Super+Tab ends
// the recording with a single change, or with none if that shortcut was already set. F5 is
// accepted without a modifier, Return is not.
INSTANTIATE_TEST_SUITE_P(
    Recording, RecorderModelTest,
    ::testing::Values(
        ModelRow{.what = "IdleKeyIsNotConsumed",
                 .shortcut = altTab,
                 .steps = {Key{key::q, command, false}},
                 .shows = {.recording = false, .keycaps = Strings{"Alt", "Tab"}}},
        ModelRow{.what = "StartShowsPlaceholderAndHint",
                 .shortcut = altTab,
                 .steps = {Start{}},
                 .shows = {.recording = true,
                           .keycaps = Strings{},
                           .placeholder = "Type shortcut",
                           .hint = hintText,
                           .showsClear = false,
                           .accessibilityValue = "Recording. Type a shortcut"},
                 .recordingChanges = {true}},
        ModelRow{.what = "StartingTwiceTellsOnce",
                 .steps = {Start{}, Start{}},
                 .shows = {.recording = true},
                 .recordingChanges = {true}},
        ModelRow{.what = "FreeShortcutEndsRecordingAndChangesOnce",
                 .steps = {Start{}, Key{key::tab, option | control}},
                 .shows = {.recording = false,
                           .keycaps = Strings{"Ctrl", "Super", "Tab"},
                           .placeholder = std::nullopt,
                           .showsClear = true,
                           .accessibilityValue = "Ctrl Super Tab",
                           .shortcut = sc(key::tab, control | option)},
                 .changes = {sc(key::tab, control | option)},
                 .recordingChanges = {true, false}},
        ModelRow{.what = "SameShortcutAgainChangesNothing",
                 .shortcut = ctrlSuperQ,
                 .steps = {Start{}, Key{key::q, option | control}},
                 .shows = {.recording = false, .shortcut = ctrlSuperQ},
                 .recordingChanges = {true, false}},
        ModelRow{.what = "PlainKeyNeedsModifier",
                 .steps = {Start{}, Key{key::q, none}},
                 .shows = {.recording = true,
                           .keycaps = Strings{"Q"},
                           .hint = std::nullopt,
                           .problem = Problem::needsModifier(),
                           .accessibilityValue = "Add Ctrl, Alt or Super"},
                 .recordingChanges = {true}},
        ModelRow{.what = "ModifierAfterRefusalClearsIt",
                 .steps = {Start{}, Key{key::q, none}, Held{command}},
                 .shows = {.recording = true,
                           .keycaps = Strings{"Alt"},
                           .hint = hintText,
                           .problem = std::optional<Problem>()},
                 .recordingChanges = {true}},
        ModelRow{.what = "HeldModifiersShowInOrder",
                 .steps = {Start{}, Held{option | command}},
                 .shows = {.keycaps = Strings{"Alt", "Super"}},
                 .recordingChanges = {true}},
        ModelRow{.what = "ReleasingAfterRefusalKeepsIt",
                 .steps = {Start{}, Held{command}, Key{key::w, command}, Held{none}},
                 .shows = {.recording = true,
                           .keycaps = Strings{"Alt", "W"},
                           .problem = Problem::reserved("Alt+W closes windows. Try another."),
                           .accessibilityValue = "Alt+W closes windows. Try another."},
                 .recordingChanges = {true}},
        ModelRow{.what = "ReleasingWithoutRefusalEmpties",
                 .steps = {Start{}, Held{command}, Held{none}},
                 .shows = {.keycaps = Strings{}},
                 .recordingChanges = {true}},
        ModelRow{.what = "TakenShowsTheOwner",
                 .steps = {Start{}, Key{key::tab, option}},
                 .shows = {.recording = true,
                           .keycaps = Strings{"Super", "Tab"},
                           .problem = Problem::taken("App switcher"),
                           .accessibilityValue = "Already used by App switcher. Try another."},
                 .recordingChanges = {true}},
        ModelRow{.what = "AllowedReservedIsAccepted",
                 .steps = {Start{}, Key{key::tab, command}},
                 .shows = {.recording = false, .shortcut = altTab},
                 .changes = {altTab},
                 .recordingChanges = {true, false}},
        ModelRow{.what = "NextAttemptAfterRefusalIsAccepted",
                 .steps = {Start{}, Key{key::q, command}, Key{key::grave, option}},
                 .shows = {.recording = false, .shortcut = sc(key::grave, option)},
                 .changes = {sc(key::grave, option)},
                 .recordingChanges = {true, false}},
        ModelRow{.what = "BareFunctionKeyIsAccepted",
                 .steps = {Start{}, Key{key::f5, none}},
                 .shows = {.shortcut = sc(key::f5, none)},
                 .changes = {sc(key::f5, none)},
                 .recordingChanges = {true, false}},
        ModelRow{.what = "ReturnWhileRecordingIsAnAttempt",
                 .steps = {Start{}, Key{key::returnKey, none}},
                 .shows = {.recording = true, .problem = Problem::needsModifier()},
                 .recordingChanges = {true}}),
    [](const auto& info) { return std::string(info.param.what); });

// These keys are special only when pressed alone. Escape ends the recording and keeps the
// shortcut, Backspace and Delete end it and clear the shortcut, and Tab ends it and is passed on.
// Clearing when there was no shortcut is not reported as a change. With a modifier they are
// attempts: Super+Escape is recorded, but Shift is not enough by itself, so Shift+Tab is refused
// for want of a modifier and Shift+Delete leaves altTab in place with the recording still on.
INSTANTIATE_TEST_SUITE_P(
    SpecialKeys, RecorderModelTest,
    ::testing::Values(ModelRow{.what = "EscapeKeepsTheShortcut",
                               .shortcut = altTab,
                               .steps = {Start{}, Key{key::escape, none}},
                               .shows = {.recording = false, .shortcut = altTab},
                               .recordingChanges = {true, false}},
                      ModelRow{.what = "BackspaceClears",
                               .shortcut = altTab,
                               .steps = {Start{}, Key{key::backspace, none}},
                               .shows = {.recording = false,
                                         .placeholder = "Record shortcut",
                                         .accessibilityValue = "No shortcut",
                                         .shortcut = Shortcut()},
                               .changes = {Shortcut()},
                               .recordingChanges = {true, false}},
                      ModelRow{.what = "DeleteClears",
                               .shortcut = altTab,
                               .steps = {Start{}, Key{key::del, none}},
                               .shows = {.shortcut = Shortcut()},
                               .changes = {Shortcut()},
                               .recordingChanges = {true, false}},
                      ModelRow{.what = "DeleteWithoutShortcutTellsNoChange",
                               .steps = {Start{}, Key{key::del, none}},
                               .shows = {.recording = false},
                               .recordingChanges = {true, false}},
                      ModelRow{.what = "TabEndsAndIsNotConsumed",
                               .shortcut = altTab,
                               .steps = {Start{}, Key{key::tab, none, false}},
                               .shows = {.recording = false, .shortcut = altTab},
                               .recordingChanges = {true, false}},
                      // With a modifier the special keys are attempts like any other.
                      ModelRow{.what = "ShiftTabIsAnAttempt",
                               .steps = {Start{}, Key{key::tab, shift}},
                               .shows = {.recording = true, .problem = Problem::needsModifier()},
                               .recordingChanges = {true}},
                      ModelRow{.what = "SuperEscapeIsAnAttempt",
                               .steps = {Start{}, Key{key::escape, option}},
                               .shows = {.recording = false, .shortcut = sc(key::escape, option)},
                               .changes = {sc(key::escape, option)},
                               .recordingChanges = {true, false}},
                      ModelRow{.what = "ShiftDeleteIsAnAttempt",
                               .shortcut = altTab,
                               .steps = {Start{}, Key{key::del, shift}},
                               .shows = {.recording = true, .shortcut = altTab},
                               .recordingChanges = {true}}),
    [](const auto& info) { return std::string(info.param.what); });

// Clear and reset report a change only if the shortcut becomes a different one, and setShortcut
// reports none at all, which keeps an owner's write from coming back to it. Reset is offered when
// a default exists, differs from the present shortcut and nothing is being recorded: with altTab
// as the default it appears after a clear and goes after a reset. A reset during recording sets
// the default and ends the recording, so its row expects one change and true, false. Without a
// default it does nothing, and even the recording goes on.
INSTANTIATE_TEST_SUITE_P(
    ClearResetAndOutside, RecorderModelTest,
    ::testing::Values(ModelRow{.what = "NoDefaultNoReset",
                               .shortcut = altTab,
                               .shows = {.showsReset = false,
                                         .resetTitle = std::optional<std::string>()}},
                      ModelRow{.what = "AtTheDefaultNoReset",
                               .shortcut = altTab,
                               .defaultShortcut = altTab,
                               .shows = {.showsClear = true,
                                         .showsReset = false,
                                         .resetTitle = "Reset to Alt+Tab",
                                         .accessibilityValue = "Alt Tab"}},
                      ModelRow{.what = "ClearedShowsReset",
                               .shortcut = altTab,
                               .defaultShortcut = altTab,
                               .steps = {Clear{}},
                               .shows = {.showsClear = false,
                                         .showsReset = true,
                                         .resetTitle = "Reset to Alt+Tab",
                                         .shortcut = Shortcut()},
                               .changes = {Shortcut()}},
                      ModelRow{.what = "ResetRestoresTheDefault",
                               .shortcut = superTab,
                               .defaultShortcut = altTab,
                               .steps = {Reset{}},
                               .shows = {.showsReset = false, .shortcut = altTab},
                               .changes = {altTab}},
                      ModelRow{.what = "ResetAtTheDefaultTellsNothing",
                               .shortcut = altTab,
                               .defaultShortcut = altTab,
                               .steps = {Reset{}},
                               .shows = {.shortcut = altTab}},
                      ModelRow{.what = "ResetWithoutDefaultDoesNothing",
                               .shortcut = superTab,
                               .steps = {Start{}, Reset{}},
                               .shows = {.recording = true, .shortcut = superTab},
                               .recordingChanges = {true}},
                      ModelRow{.what = "ResetEndsRecording",
                               .defaultShortcut = altTab,
                               .steps = {Start{}, Reset{}},
                               .shows = {.recording = false, .shortcut = altTab},
                               .changes = {altTab},
                               .recordingChanges = {true, false}},
                      ModelRow{.what = "NoResetOrClearWhileRecording",
                               .shortcut = superTab,
                               .defaultShortcut = altTab,
                               .steps = {Start{}},
                               .shows = {.showsClear = false, .showsReset = false},
                               .recordingChanges = {true}},
                      ModelRow{.what = "ClearWithoutShortcutTellsNothing",
                               .steps = {Clear{}},
                               .shows = {.placeholder = "Record shortcut"}},
                      ModelRow{.what = "CancelKeepsTheShortcut",
                               .shortcut = altTab,
                               .steps = {Start{}, Key{key::q, command}, Cancel{}},
                               .shows = {.recording = false, .shortcut = altTab},
                               .recordingChanges = {true, false}},
                      ModelRow{.what = "CancelWhileIdleTellsNothing", .steps = {Cancel{}}},
                      ModelRow{.what = "SettingFromOutsideNeverTells",
                               .shortcut = altTab,
                               .steps = {SetFromOutside{superTab}, SetFromOutside{std::nullopt}},
                               .shows = {.keycaps = Strings{}, .shortcut = Shortcut()}},
                      ModelRow{.what = "PlaceholderWhileRecordingWithShortcut",
                               .shortcut = altTab,
                               .steps = {Start{}},
                               .shows = {.placeholder = "Type shortcut"},
                               .recordingChanges = {true}}),
    [](const auto& info) { return std::string(info.param.what); });

// The field labels keys its own way; the model asks its function for every cap it shows.
TEST(RecorderModel, LabelsWithItsOwnFunction) {
    // The default has a different key, so keycaps and the reset title each show that the function
    // was asked. It is given only the key code, so Ctrl and Super still come from the model.
    PalemShortcutRecorderModel model(
        {.shortcut = sc(key::q, control),
         .defaultShortcut = sc(key::w, option),
         .keyLabel = [](std::uint16_t keyCode) { return "<" + std::to_string(keyCode) + ">"; }});
    EXPECT_EQ(model.keycaps(), (Strings{"Ctrl", "<12>"}));
    EXPECT_EQ(model.resetTitle(), "Reset to Super+<13>");
    model.startRecording();
    // Q without a modifier is refused, which keeps it among the pressed keys to be looked at; an
    // accepted key would have ended the recording and emptied them.
    model.keyDown(key::q, none);
    EXPECT_EQ(model.pressed(), Strings{"<12>"});
}

TEST(RecorderModel, AnnouncesBeforeEachChange) {
    PalemShortcutRecorderModel model({});
    int announcements = 0;
    // Starts out true so that the check below fails unless the handler has run and seen the model
    // still idle.
    bool recordingWhenAnnounced = true;
    auto subscription = model.objectWillChange.sink([&] {
        ++announcements;
        // Overwritten each time, so it is the last announcement before the check that decides.
        recordingWhenAnnounced = model.isRecording();
    });
    model.startRecording();
    // The count is left open: one start may announce more than once.
    EXPECT_GT(announcements, 0);
    // Sent before the change is applied.
    EXPECT_FALSE(recordingWhenAnnounced);
    // Counting starts over, so the announcements of the start are not mistaken for new ones. No
    // modifier is held yet, so the call below changes nothing.
    announcements = 0;
    model.modifiersChanged(none);
    EXPECT_EQ(announcements, 0) << "nothing changed, nothing to redraw";
}

// The owner may write the value back into the model from its change handler, as a binding does.
TEST(RecorderModel, ChangeHandlerMayEchoTheValue) {
    PalemShortcutRecorderModel model({});
    Shortcut seen;
    model.onChange = [&](const Shortcut& shortcut) {
        // If setShortcut called onChange in turn, this handler would call itself without end.
        model.setShortcut(shortcut);
        // Read after the write-back, so the reference must still show the new value once
        // setShortcut has returned.
        seen = shortcut;
    };
    model.startRecording();
    // Tab with control is an attempt and not the plain Tab that ends a recording, so it is
    // recorded and the handler runs during this call.
    model.keyDown(key::tab, control);
    EXPECT_EQ(seen, sc(key::tab, control));
    EXPECT_EQ(model.shortcut(), sc(key::tab, control));
}

} // namespace
} // namespace palem
