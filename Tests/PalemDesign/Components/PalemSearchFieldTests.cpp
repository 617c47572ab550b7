/*
 * Drives two search fields and a label that turns into a field with simulated mouse and key
 * events, and checks what they show and emit. A host window puts the control between a line edit
 * that has the focus first and a plain label to click on; it has to be shown and active before
 * focus can be checked. The search tests set a clear button that appears at once against one that
 * fades. The label tests follow an edit to its end by Return, a click elsewhere, Escape or
 * destruction, and count commits apart from edited signals.
 */
#include "PalemDesign/Components/PalemInlineEditLabel.h"
#include "PalemDesign/Components/PalemSearchField.h"
#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PalemTextField.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using palem::PalemInlineEditLabel;
using palem::PalemSearchField;
using palem::PalemSettingsSearchField;

namespace {

// One control in a window, below a field that has the focus first, above a label to click on.
template <typename Control> struct Window {
    // Passes its arguments on to the control and adds the window as the last one, so a control
    // fits here only if its constructor takes the parent last.
    template <typename... Arguments> explicit Window(Arguments&&... arguments) {
        auto* column = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        control = new Control(std::forward<Arguments>(arguments)..., &window);
        blank = new QLabel(QStringLiteral("elsewhere"), &window);
        blank->setMinimumHeight(30);
        column->addWidget(first);
        column->addWidget(control);
        column->addWidget(blank);
        window.resize(320, 140);
        // Asked for before the window shows: Qt remembers it as the window's focus widget and
        // gives it the focus on activation. A control that has the focus later has therefore taken
        // it.
        first->setFocus();
    }
    void show() {
        window.show();
        window.activateWindow();
        // A failure here leaves only show(); the calling test is marked failed but runs on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Owns the three widgets below as their parent. A test may delete the control early, since a
    // child widget takes itself out of its parent when destroyed.
    QWidget window;
    QLineEdit* first;
    Control* control;
    QLabel* blank;
};

// ---- the settings search field

TEST(SettingsSearchField, TheClearButtonComesWithTheFirstCharacterAndGoesWithTheQuery) {
    Window<PalemSettingsSearchField> host(QString(), QStringLiteral("Search"));
    std::vector<QString> edits;
    QObject::connect(host.control, &PalemSettingsSearchField::edited,
                     [&](const QString& text) { edits.push_back(text); });
    host.show();
    EXPECT_FALSE(host.control->clearButton()->isVisible());
    EXPECT_EQ(host.control->field()->placeholderText(), "Search");
    QTest::mouseClick(host.control->field(), Qt::LeftButton);
    QTest::keyClick(host.control->field(), Qt::Key_W);
    EXPECT_TRUE(host.control->clearButton()->isVisible()) << "at once, without a transition";
    QTest::mouseClick(host.control->clearButton(), Qt::LeftButton);
    EXPECT_EQ(host.control->text(), "");
    EXPECT_FALSE(host.control->clearButton()->isVisible());
    // Clearing counts as an edit too: the key gives "w", the button an empty string, and the
    // initial query gives nothing.
    EXPECT_EQ(edits, (std::vector<QString>{QStringLiteral("w"), QString()}));
}

TEST(SettingsSearchField, DoesNotTakeTheFocusByItself) {
    Window<PalemSettingsSearchField> host(QStringLiteral("general"), QStringLiteral("Search"));
    host.show();
    // Runs what is already queued, so a focus request posted by the control would have taken
    // effect before the check.
    QApplication::processEvents();
    EXPECT_TRUE(host.first->hasFocus());
    EXPECT_TRUE(host.control->clearButton()->isVisible()) << "a query from outside shows it";
    // The owner sets the query through refresh; with an empty one the button goes at once, with no
    // animation to wait for.
    host.control->refresh(QString());
    EXPECT_FALSE(host.control->clearButton()->isVisible());
}

// ---- the search field

TEST(SearchField, TakesTheFocusWhenShownAndSelectsTheQuery) {
    Window<PalemSearchField> host(QStringLiteral("term"), QStringLiteral("Search windows"));
    host.show();
    // Polled, so the test does not depend on the focus having moved by the time the window is
    // active.
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return host.control->field()->hasFocus(); }));
    EXPECT_EQ(host.control->field()->selectedText(), "term");
    EXPECT_FALSE(host.control->field()->hasFrame());
    EXPECT_EQ(host.control->field()->font().pixelSize(), 13);
}

TEST(SearchField, TheClearButtonFadesInAndOutWithTheQuery) {
    Window<PalemSearchField> host(QString(), QStringLiteral("Search windows"));
    host.show();
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return host.control->field()->hasFocus(); }));
    palem::PalemSymbolButton& clear = *host.control->clearButton();
    EXPECT_FALSE(clear.isVisible());
    QTest::keyClick(host.control->field(), Qt::Key_A);
    // isPresent is the state aimed for and flips at once; presence is the animated amount and
    // reaches 1 when the button is fully in. On the way out isPresent turns false first and the
    // widget hides only when the fade is over, so that is polled.
    EXPECT_TRUE(clear.isPresent());
    EXPECT_TRUE(clear.isVisible());
    EXPECT_LT(clear.presence(), 1) << "it enters over the animation";
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return clear.presence() == 1; }));
    QTest::mouseClick(&clear, Qt::LeftButton);
    EXPECT_EQ(host.control->text(), "");
    EXPECT_FALSE(clear.isPresent());
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return !clear.isVisible(); }));
    EXPECT_TRUE(host.control->field()->hasFocus()) << "typing goes on in the field";
}

// ---- the inline edit label

using EditLabel = Window<PalemInlineEditLabel>;

// One entry typed over the old name "Work" and the name expected afterwards. Rows that expect
// "Work" are those whose entry is dropped, and the test uses that to decide whether edited should
// have fired.
struct RenameCase {
    const char* what;
    QString typed;
    QString name;
};

// Found by gtest through the argument's namespace; failures then print the row's words instead of
// its bytes.
void PrintTo(const RenameCase& row, std::ostream* out) {
    *out << row.what;
}

class InlineEditRename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(InlineEditRename, TrimsAndKeepsTheOldNameWhenBlank) {
    int commits = 0;
    EditLabel host(QStringLiteral("Work"), palem::Font::body(),
                   PalemInlineEditLabel::PencilVisibility::always, [&] { ++commits; });
    std::vector<QString> edits;
    QObject::connect(host.control, &PalemInlineEditLabel::edited,
                     [&](const QString& text) { edits.push_back(text); });
    host.show();
    QTest::mouseClick(host.control->pencil(), Qt::LeftButton);
    ASSERT_TRUE(host.control->isEditing());
    palem::PalemTextField* field = host.control->field();
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return field->hasFocus(); }));
    // The whole old name starts out selected, so the insert below replaces it instead of adding to
    // it. " \tPlay time \t" then ends as "Play time": only the outer blanks go.
    EXPECT_EQ(field->selectedText(), "Work");
    EXPECT_EQ(field->placeholderText(), "Name");
    // Pasted: a typed tab would move the focus.
    field->insert(GetParam().typed);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(host.control->isEditing());
    EXPECT_EQ(host.control->text(), GetParam().name);
    EXPECT_EQ(commits, 1) << "a blank entry still counts as a commit";
    // The commit callback marks the end of an edit, edited a change of name. The two blank rows
    // therefore commit once and emit nothing.
    EXPECT_EQ(edits.empty(), GetParam().name == "Work");
    EXPECT_EQ(host.control->pencil()->accessibleName(), "Rename " + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, InlineEditRename,
    ::testing::Values(RenameCase{"plain", QStringLiteral("Play"), QStringLiteral("Play")},
                      RenameCase{"spaces and tabs around", QStringLiteral(" \tPlay time \t"),
                                 QStringLiteral("Play time")},
                      RenameCase{"only spaces", QStringLiteral("   "), QStringLiteral("Work")},
                      RenameCase{"only a tab", QStringLiteral("\t"), QStringLiteral("Work")}));

// A label named "Work" in the middle of an edit.
class InlineEdit : public ::testing::Test {
protected:
    // Starts the edit from code, without the pencil. The field is fetched after beginEdit because
    // it belongs to the running edit; a test must not touch the pointer once the edit has ended
    // and deferred deletions have run.
    void SetUp() override {
        host.show();
        host.control->beginEdit();
        field = host.control->field();
        ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return field->hasFocus(); }));
    }
    // Declared before host, so it is destroyed after the label whose callback counts in it.
    int commits = 0;
    EditLabel host{QStringLiteral("Work"), palem::Font::body(),
                   PalemInlineEditLabel::PencilVisibility::always, [this] { ++commits; }};
    palem::PalemTextField* field = nullptr;
};

TEST_F(InlineEdit, AnEmptyEntryKeepsTheOldName) {
    // One key is enough to empty the field, because the whole name is selected.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "");
    // A QLabel takes no focus from a click, so the edit cannot count on losing the focus to learn
    // that it is over.
    QTest::mouseClick(host.blank, Qt::LeftButton);
    EXPECT_FALSE(host.control->isEditing());
    EXPECT_EQ(host.control->text(), "Work");
    EXPECT_EQ(commits, 1);
}

TEST_F(InlineEdit, EscapeGoesBackToTheOldNameWithoutACommit) {
    QTest::keyClicks(field, QStringLiteral("Play"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(host.control->isEditing());
    EXPECT_EQ(host.control->text(), "Work");
    EXPECT_EQ(commits, 0);
    // processEvents outside a running event loop leaves deleteLater requests pending, so they are
    // sent by hand before the fields are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.control->findChildren<palem::PalemTextField*>().size(), 0)
        << "the field goes once the edit is over";
}

TEST(InlineEditGone, ALabelDestroyedWhileEditingCallsNothingBack) {
    int commits = 0;
    // On the heap, so the window can be destroyed in the middle of the test, after its control.
    auto host = std::make_unique<EditLabel>(QStringLiteral("Work"), palem::Font::body(),
                                            PalemInlineEditLabel::PencilVisibility::always,
                                            [&] { ++commits; });
    host->show();
    host->control->beginEdit();
    palem::PalemTextField* field = host->control->field();
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("Play"));
    // From here host->control and field both dangle. Unlike a click elsewhere, destruction is no
    // commit, even with "Play" already typed.
    delete host->control;
    EXPECT_EQ(commits, 0);
    host.reset();
    // Runs what may still be queued, so a late call into the destroyed label would show up in this
    // test and not in a later one.
    QApplication::processEvents();
}

struct PencilCase {
    const char* what;
    PalemInlineEditLabel::PencilVisibility visibility;
    bool hovering;
    bool shown;
};

void PrintTo(const PencilCase& row, std::ostream* out) {
    *out << row.what;
}

class InlineEditPencil : public ::testing::TestWithParam<PencilCase> {};

TEST_P(InlineEditPencil, ShowsAsAskedAndADoubleClickEditsAnyway) {
    EditLabel host(QStringLiteral("Work"), palem::Font::body(), GetParam().visibility,
                   std::function<void()>());
    // Set before the window shows, so the check below sees the state the pencil starts in and no
    // fade.
    host.control->setHovering(GetParam().hovering);
    host.show();
    EXPECT_EQ(host.control->pencil()->isVisible(), GetParam().shown);
    EXPECT_EQ(host.control->pencil()->size(), QSize(22, 22));
    // Sent to the label itself, 4 pixels from its left edge at half height, so editing starts even
    // in the row where the pencil is hidden.
    QTest::mouseDClick(host.control, Qt::LeftButton, {}, QPoint(4, host.control->height() / 2));
    EXPECT_TRUE(host.control->isEditing());
    EXPECT_GE(host.control->field()->minimumWidth(), PalemInlineEditLabel::minimumFieldWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Visibility, InlineEditPencil,
    ::testing::Values(PencilCase{"always", PalemInlineEditLabel::PencilVisibility::always, false,
                                 true},
                      PencilCase{"on hover, hovering",
                                 PalemInlineEditLabel::PencilVisibility::onHover, true, true},
                      PencilCase{"on hover, not hovering",
                                 PalemInlineEditLabel::PencilVisibility::onHover, false, false}));

TEST(InlineEditHover, ThePencilFadesWithTheHover) {
    EditLabel host(QStringLiteral("Work"), palem::Font::body(),
                   PalemInlineEditLabel::PencilVisibility::onHover, std::function<void()>());
    host.show();
    palem::PalemSymbolButton& pencil = *host.control->pencil();
    // Set directly, so the result does not depend on where the real pointer happens to be.
    host.control->setHovering(true);
    EXPECT_TRUE(pencil.isVisible());
    // The pencil has to be fully in before the hover ends; from a presence near 0 the fade out
    // could be over before the visibility check below.
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return pencil.presence() == 1; }));
    host.control->setHovering(false);
    EXPECT_TRUE(pencil.isVisible()) << "it fades out first";
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return !pencil.isVisible(); }));
}

} // namespace
