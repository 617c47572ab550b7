/*
 * Drives a PalemTextField through real key presses, clicks and clipboard pastes, then checks its
 * text, caret, focus and the callbacks it fires. Window wires the field's commit, cancel and
 * edited notifications into counters and a list, so a test acts on the widget and then reads those
 * records. Most interactive tests first call showAndEdit, since an edit starts with focus and
 * focus needs an active window. The auto-focus tests replace the field's timer with ManualTimer, a
 * queue that runs on simulated time, so retries are checked without waiting.
 */
#include "PalemDesign/Components/PalemTextField.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

using palem::PalemTextField;
using namespace std::chrono_literals;

namespace {

// A window holding the field, a second field to tab to and a label that takes no focus.
struct Window {
    // The configuration's commit and cancel callbacks are overwritten here, so a test that passes
    // its own in this argument never sees them called. The lambdas hold this, so a Window must
    // stay where it was built and not be copied or moved.
    explicit Window(PalemTextField::Configuration configuration, const QString& text = {},
                    PalemTextField::Scheduler scheduler = {}) {
        configuration.onCommit = [this] { ++commits; };
        configuration.onCancel = [this] { ++cancels; };
        auto* column = new QVBoxLayout(&window);
        field = new PalemTextField(text, std::move(configuration), &window, std::move(scheduler));
        other = new QLineEdit(&window);
        blank = new QLabel(QStringLiteral("nothing to focus here"), &window);
        blank->setMinimumHeight(40);
        column->addWidget(field);
        column->addWidget(other);
        column->addWidget(blank);
        window.resize(320, 160);
        QObject::connect(field, &PalemTextField::edited,
                         [this](const QString& text) { edits.push_back(text); });
    }
    // The ASSERT macros return from the enclosing function and so need one returning void, which
    // is why showing is not done in the constructor. A failure here ends this helper, not the
    // calling test.
    void show() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Shows the window and starts an edit as a click into the field does.
    void showAndEdit() {
        show();
        // With no position given, QTest clicks the centre of the widget. In a field this wide that
        // is right of a short text such as "Work", so the caret lands after its last letter.
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus());
        ASSERT_TRUE(field->isEditing());
    }

    // Owns the field, the second field and the label as Qt children, so the raw pointers below are
    // never deleted by hand and die with this member.
    QWidget window;
    PalemTextField* field;
    QLineEdit* other;
    QLabel* blank;
    int commits = 0;
    int cancels = 0;
    std::vector<QString> edits;
};

PalemTextField::Configuration numeric() {
    return {.placeholder = QStringLiteral("Seconds"), .numericOnly = true};
}

TEST(TextFieldNumericFilter, TypedLettersVanishAndTheCaretStaysAfterTheDigits) {
    Window host(numeric());
    host.showAndEdit();
    QTest::keyClicks(host.field, QStringLiteral("12a3"));
    EXPECT_EQ(host.field->text(), "123");
    EXPECT_EQ(host.field->cursorPosition(), 3);
    ASSERT_FALSE(host.edits.empty());
    EXPECT_EQ(host.edits.back(), "123") << "the binding gets the filtered text";
    // The last edit alone would not show a letter that was sent out and then taken back, so every
    // value reported on the way is checked too.
    for (const QString& edit : host.edits)
        EXPECT_FALSE(edit.contains(u'a')) << edit;
}

TEST(TextFieldNumericFilter, ALetterTypedInTheMiddleLeavesTheCaretWhereItWas) {
    Window host(numeric(), QStringLiteral("123"));
    host.showAndEdit();
    host.field->setCursorPosition(1);
    QTest::keyClick(host.field, Qt::Key_X);
    EXPECT_EQ(host.field->text(), "123");
    EXPECT_EQ(host.field->cursorPosition(), 1);
    // The 9 shows where the caret really is: between 1 and 2 it makes 1923, while a caret pushed
    // on by the rejected x would make 1293.
    QTest::keyClick(host.field, Qt::Key_9);
    EXPECT_EQ(host.field->text(), "1923");
}

struct PasteCase {
    const char* what;
    QString pasted;
    QString text;
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the same namespace
// as PasteCase. Without it a failing row is described by its raw bytes.
void PrintTo(const PasteCase& row, std::ostream* out) {
    *out << row.what;
}

class TextFieldPaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(TextFieldPaste, KeepsWhatTheFilterKeeps) {
    Window host(numeric());
    host.showAndEdit();
    QGuiApplication::clipboard()->setText(GetParam().pasted);
    QTest::keyClick(host.field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(host.field->text(), GetParam().text);
    // The caret belongs after the kept characters, not after the pasted ones: "a1b2" has four, but
    // the caret must stop at 2.
    EXPECT_EQ(host.field->cursorPosition(), GetParam().text.size());
}

// The filter judges characters one by one, not the number they form, so "-1.2.3" passes whole. The
// third row holds a circled one, an Arabic-Indic three and a one-half sign, so a check for 0 to 9
// alone would fail it.
INSTANTIATE_TEST_SUITE_P(
    Pastes, TextFieldPaste,
    ::testing::Values(
        PasteCase{"letters and digits", QStringLiteral("a1b2"), QStringLiteral("12")},
        PasteCase{"dots and minuses anywhere", QStringLiteral("-1.2.3"), QStringLiteral("-1.2.3")},
        PasteCase{"numerals of other kinds", QStringLiteral(u"\u2460\u0663\u00bd"),
                  QStringLiteral(u"\u2460\u0663\u00bd")},
        PasteCase{"a line break and spaces", QStringLiteral("4 2\n"), QStringLiteral("42")}));

TEST(TextField, WithoutTheFilterKeepsEverything) {
    Window host({.placeholder = QStringLiteral("Name")});
    host.showAndEdit();
    QTest::keyClicks(host.field, QStringLiteral("a1 b"));
    EXPECT_EQ(host.field->text(), "a1 b");
}

TEST(TextField, EscapeRestoresTheTextAndCancels) {
    Window host({}, QStringLiteral("Work"));
    host.showAndEdit();
    host.field->selectAll();
    QTest::keyClicks(host.field, QStringLiteral("Play"));
    QTest::keyClick(host.field, Qt::Key_Escape);
    EXPECT_EQ(host.field->text(), "Work");
    ASSERT_FALSE(host.edits.empty());
    EXPECT_EQ(host.edits.back(), "Work") << "the binding gets the old text back";
    EXPECT_EQ(host.cancels, 1);
    // Escape also takes the focus away, and losing focus is a way to commit. This count shows that
    // the cancelled edit is not committed as well.
    EXPECT_EQ(host.commits, 0);
    EXPECT_FALSE(host.field->isEditing());
    EXPECT_FALSE(host.field->hasFocus());
}

// Escape belongs to the edit: a dialog around the field stays open.
TEST(TextField, EscapeInADialogCancelsTheEditNotTheDialog) {
    QDialog dialog;
    int cancels = 0;
    auto* field =
        new PalemTextField(QStringLiteral("x"), {.onCancel = [&] { ++cancels; }}, &dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    // open() returns at once, where exec() would run its own event loop and hold the test here.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // No click this time: gaining the focus is enough to start an edit.
    field->setFocus();
    ASSERT_TRUE(field->isEditing());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "once the edit is over Escape is the dialog's again";
}

// One way of acting on a running edit, with the number of commits it must cause and whether the
// edit must survive it.
struct EndingCase {
    const char* what;
    std::function<void(Window&)> act;
    int commits;
    bool stillEditing;
};

void PrintTo(const EndingCase& row, std::ostream* out) {
    *out << row.what;
}

class TextFieldEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(TextFieldEnding, CommitsOnlyWhenTheEditEnds) {
    Window host({}, QStringLiteral("Work"));
    host.showAndEdit();
    QTest::keyClick(host.field, Qt::Key_S);
    GetParam().act(host);
    // Lets queued events run before the counts are read, so that a late second commit or a late
    // end of the edit is seen.
    QApplication::processEvents();
    EXPECT_EQ(host.commits, GetParam().commits);
    EXPECT_EQ(host.cancels, 0);
    EXPECT_EQ(host.field->isEditing(), GetParam().stillEditing);
    EXPECT_EQ(host.field->text(), "Works") << "a commit keeps what was typed";
    // The last check needs a finished edit. In a running one the click on the blank label would
    // itself commit and change the count.
    if (GetParam().stillEditing)
        return;
    // The edit is over: its click watch is gone with it.
    QTest::mouseClick(host.blank, Qt::LeftButton);
    EXPECT_EQ(host.commits, GetParam().commits);
}

// The window rows separate leaving the field from leaving the window: a click or an activation
// elsewhere on the desktop must not commit. The rows' words contain spaces, which GoogleTest does
// not accept in test names, so the index names each test.
INSTANTIATE_TEST_SUITE_P(
    Ways, TextFieldEnding,
    ::testing::Values(
        EndingCase{"Return", [](Window& w) { QTest::keyClick(w.field, Qt::Key_Return); }, 1, false},
        EndingCase{"Tab", [](Window& w) { QTest::keyClick(w.field, Qt::Key_Tab); }, 1, false},
        EndingCase{"a click elsewhere in the window",
                   [](Window& w) { QTest::mouseClick(w.blank, Qt::LeftButton); }, 1, false},
        EndingCase{"a right click elsewhere in the window",
                   [](Window& w) { QTest::mouseClick(w.blank, Qt::RightButton); }, 1, false},
        EndingCase{"a click into another field",
                   [](Window& w) { QTest::mouseClick(w.other, Qt::LeftButton); }, 1, false},
        EndingCase{"a click inside the field",
                   [](Window& w) { QTest::mouseClick(w.field, Qt::LeftButton, {}, QPoint(3, 3)); },
                   0, true},
        EndingCase{"a click in another window",
                   [](Window&) {
                       // Lives only as long as this lambda, so it is already gone when the test
                       // processes events and checks the field.
                       QWidget elsewhere;
                       elsewhere.resize(100, 100);
                       elsewhere.show();
                       QTest::mouseClick(&elsewhere, Qt::LeftButton);
                   },
                   0, true},
        EndingCase{"another window becoming active",
                   [](Window&) {
                       QWidget elsewhere;
                       elsewhere.resize(100, 100);
                       elsewhere.show();
                       elsewhere.activateWindow();
                       // A failure returns from the lambda alone; the checks in the test body
                       // still run.
                       ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
                   },
                   0, true}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(TextField, ARefreshWhileEditingWaitsForTheEditToEnd) {
    Window host({}, QStringLiteral("Work"));
    host.showAndEdit();
    QTest::keyClick(host.field, Qt::Key_End);
    QTest::keyClicks(host.field, QStringLiteral("ing"));
    // Must not touch the text being typed. The test hands the same value over again after Return,
    // so it does not rely on the field remembering this one.
    host.field->refresh(QStringLiteral("From outside"));
    EXPECT_EQ(host.field->text(), "Working");
    QTest::keyClick(host.field, Qt::Key_Return);
    host.field->refresh(QStringLiteral("From outside"));
    EXPECT_EQ(host.field->text(), "From outside");
}

TEST(TextField, ALongTextEndsInAnEllipsisOutsideAnEdit) {
    const QString name = QStringLiteral("A name far too long for a narrow field to hold whole");
    Window host({}, name);
    host.window.setFixedWidth(140);
    host.show();
    // Opening the window may give the focus to its first field, and a focused field shows its
    // whole text, so the focus is moved away first.
    host.other->setFocus();
    EXPECT_TRUE(host.field->shownText().endsWith(QChar(0x2026))) << host.field->shownText();
    EXPECT_EQ(host.field->text(), name) << "only the drawing is cut";
    // Forces a paint with the shortened text in place, so the drawing code runs as well as
    // shownText.
    EXPECT_FALSE(host.window.grab().isNull());
    host.field->setFocus();
    EXPECT_EQ(host.field->shownText(), name) << "while editing the whole text scrolls";
    host.other->setFocus();
    host.field->refresh(QStringLiteral("Short"));
    EXPECT_EQ(host.field->shownText(), "Short") << "a short text is drawn as it is";
}

TEST(TextField, FontNoneIsTheSystemFontAndLaterNoneKeepsTheFont) {
    PalemTextField field(QString(), {});
    EXPECT_EQ(field.font(), palem::Font::body());
    QFont large = palem::Font::body();
    large.setPixelSize(20);
    field.reconfigure({.font = large});
    EXPECT_EQ(field.font().pixelSize(), 20);
    // This configuration names no font. That means the body font at construction, but here it must
    // leave the 20 pixel font alone while the placeholder still changes.
    field.reconfigure({.placeholder = QStringLiteral("Later")});
    EXPECT_EQ(field.font().pixelSize(), 20);
    EXPECT_EQ(field.placeholderText(), "Later");
}

TEST(TextField, TheFilterAndCallbacksChangeAtOnce) {
    Window host({});
    host.showAndEdit();
    int laterCommits = 0;
    // Replaces the filter and the callbacks in the middle of an edit. The commit that follows must
    // reach the new callback only, so the counter wired up by Window stays at 0.
    host.field->reconfigure({.numericOnly = true, .onCommit = [&] { ++laterCommits; }});
    QTest::keyClicks(host.field, QStringLiteral("x7"));
    EXPECT_EQ(host.field->text(), "7");
    QTest::keyClick(host.field, Qt::Key_Return);
    EXPECT_EQ(laterCommits, 1);
    EXPECT_EQ(host.commits, 0);
}

// Focus attempts on a clock of their own: each runs when the test says its time has come.
struct ManualTimer {
    struct Task {
        std::chrono::milliseconds at;
        std::function<void()> run;
    };
    // The returned function keeps a pointer to this timer, so the timer must outlive every field
    // using it. The tests declare it before their Window for that reason.
    PalemTextField::Scheduler scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> run) {
            tasks.push_back({now + delay, std::move(run)});
        };
    }
    // Runs the tasks in order; `before` sees each task's time before it runs.
    void run(const std::function<void(std::chrono::milliseconds)>& before) {
        // Ends only when no task schedules another, so a field that retried forever would hang the
        // test here. Tasks run in the order they were added; nothing sorts them by time.
        while (!tasks.empty()) {
            Task task = std::move(tasks.front());
            tasks.pop_front();
            // The clock moves before the task runs because a retry is timed from it: a task due at
            // 100 ms that asks for 50 ms more is queued for 150.
            now = task.at;
            before(now);
            task.run();
            ++attempts;
        }
    }
    std::chrono::milliseconds now{0};
    std::deque<Task> tasks;
    int attempts = 0;
};

struct AutoFocusCase {
    std::chrono::milliseconds shownAt;
    bool focused;
};

void PrintTo(const AutoFocusCase& row, std::ostream* out) {
    *out << "shown after " << row.shownAt.count() << " ms";
}

class TextFieldAutoFocus : public ::testing::TestWithParam<AutoFocusCase> {};

TEST_P(TextFieldAutoFocus, RetriesUntilTheWindowIsThere) {
    ManualTimer timer;
    Window host({.autoFocus = true}, QStringLiteral("query"), timer.scheduler());
    // Left alone, the window would give its first field the focus when it opens.
    host.other->setFocus();
    bool shown = false;
    timer.run([&](std::chrono::milliseconds now) {
        // The window opens just before the first attempt due at or after shownAt, so that same
        // attempt already finds it there.
        if (now >= GetParam().shownAt && !shown) {
            shown = true;
            host.show();
        }
    });
    // The queue ran dry before shownAt. The window now opens too late, and the field must not take
    // the focus any more.
    if (!shown)
        host.show();
    QApplication::processEvents();
    EXPECT_EQ(host.field->hasFocus(), GetParam().focused);
    EXPECT_EQ(host.field->isEditing(), GetParam().focused);
    if (GetParam().focused) {
        EXPECT_EQ(host.field->selectedText(), "query") << "the text is selected";
    }
    EXPECT_LE(timer.now, PalemTextField::focusRetries * PalemTextField::focusRetryDelay)
        << "no attempt after the last retry";
}

// The rows at 250 and 251 ms pin the limit: an attempt must still come at 250, and none later. A
// change to the retry count or delay has to move both rows.
INSTANTIATE_TEST_SUITE_P(Times, TextFieldAutoFocus,
                         ::testing::Values(AutoFocusCase{0ms, true}, AutoFocusCase{120ms, true},
                                           AutoFocusCase{250ms, true}, AutoFocusCase{251ms, false},
                                           AutoFocusCase{1000ms, false}));

TEST(TextFieldAutoFocus, ADisabledFieldGivesUpQuietlyAndStaysUsable) {
    ManualTimer timer;
    Window host({.autoFocus = true}, QString(), timer.scheduler());
    host.field->setEnabled(false);
    host.show();
    timer.run([](std::chrono::milliseconds) {});
    // Counts the first attempt plus twice the retry limit, so even a field that can never take the
    // focus stops after a fixed number of tries.
    EXPECT_EQ(timer.attempts, 2 * PalemTextField::focusRetries + 1);
    EXPECT_FALSE(host.field->isEditing());
    host.field->setEnabled(true);
    host.showAndEdit();
}

TEST(TextFieldAutoFocus, AFieldGoneBeforeItsAttemptIsLeftAlone) {
    ManualTimer timer;
    // Held by pointer so that the window and its field can be destroyed while the timer still has
    // the first attempt queued.
    auto host = std::make_unique<Window>(PalemTextField::Configuration{.autoFocus = true},
                                         QString(), timer.scheduler());
    host.reset();
    timer.run([](std::chrono::milliseconds) {});
    // The orphaned attempt runs once, must not touch the deleted field and must not schedule a
    // retry.
    EXPECT_EQ(timer.attempts, 1);
}

} // namespace
