/*
 * Checks the update check dialog in its update, error and up-to-date kinds, and the presenter that
 * replaces one open dialog with the next. The update kind reports a choice through a callback; its
 * table sends a click, a key or a close and expects a single answer and a closed dialog. The other
 * two kinds are built with a null callback and carry an OK button. The presenter test follows a
 * replaced dialog to its deletion, for which it has to deliver Qt's deferred deletes by hand.
 */
#include "Views/Updater/UpdateCheckDialog.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "Tests/Support/ViewTesting.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace ferrow {
namespace {

using Choice = UpdateCheckDialog::Choice;
using Kind = UpdateCheckDialog::Kind;

// Gives null when the dialog has no such button; the plain text test relies on that to show that
// the install button is absent.
QPushButton* button(QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// A missing label gives an empty string, so a comparison with the expected words fails instead of
// dereferencing null.
QString labelText(QWidget& dialog, const char* name) {
    auto* label = dialog.findChild<palem::PanelLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

struct ChoiceCase {
    const char* what;
    std::function<void(UpdateCheckDialog&)> act;
    Choice choice;
};

// Names the case by its words in GoogleTest's output, where the struct would otherwise appear as
// raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.what;
}

class UpdateCheckDialogChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(UpdateCheckDialogChoices, AnswerOnceAndClose) {
    // Declared before the dialog so that it outlives it: the callback holds a reference to this
    // vector.
    std::vector<Choice> answers;
    UpdateCheckDialog dialog(Kind::update, "2.0", [&](Choice c) { answers.push_back(c); });
    dialog.open();
    QCoreApplication::processEvents();
    GetParam().act(dialog);
    // A second way out after the answer answers nothing more.
    dialog.reject();
    // Checks the choice and the count together. After a click on Install on Quit the list must be
    // just installOnQuit; had the later reject() answered as well, there would be a second entry
    // and the comparison would fail.
    EXPECT_EQ(answers, std::vector<Choice>{GetParam().choice});
    EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateCheckDialogChoices,
    ::testing::Values(ChoiceCase{"Install on Quit",
                                 [](UpdateCheckDialog& d) {
                                     QTest::mouseClick(button(d, "updateCheck.installOnQuit"),
                                                       Qt::LeftButton);
                                 },
                                 Choice::installOnQuit},
                      ChoiceCase{"Return installs on quit",
                                 [](UpdateCheckDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
                                 Choice::installOnQuit},
                      ChoiceCase{"Skip This Version",
                                 [](UpdateCheckDialog& d) {
                                     QTest::mouseClick(button(d, "updateCheck.skip"),
                                                       Qt::LeftButton);
                                 },
                                 Choice::skipThisVersion},
                      ChoiceCase{"Remind Me Later",
                                 [](UpdateCheckDialog& d) {
                                     QTest::mouseClick(button(d, "updateCheck.later"),
                                                       Qt::LeftButton);
                                 },
                                 Choice::remindLater},
                      ChoiceCase{"Escape reminds later",
                                 [](UpdateCheckDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
                                 Choice::remindLater},
                      ChoiceCase{"closing the window reminds later",
                                 [](UpdateCheckDialog& d) { d.close(); }, Choice::remindLater}));

TEST(UpdateCheckDialog, ShowsTheVersionAndTheErrorAsPlainText) {
    // The tags have to come back unchanged in the label's text, so the version may be neither
    // stripped of them nor escaped on its way in.
    UpdateCheckDialog update(Kind::update, "2.0 <b>beta</b>", [](Choice) {});
    EXPECT_TRUE(labelText(update, "updateCheck.message").contains("Ferrow 2.0 <b>beta</b>"));
    UpdateCheckDialog error(Kind::error, "network error: <i>refused</i>", nullptr);
    EXPECT_EQ(labelText(error, "updateCheck.message"), "network error: <i>refused</i>");
    EXPECT_EQ(labelText(error, "updateCheck.title"), "The update check failed");
    UpdateCheckDialog upToDate(Kind::upToDate, {}, nullptr);
    EXPECT_EQ(labelText(upToDate, "updateCheck.title"), "You're up to date");
    // Neither kind has anything to install, so both must offer OK and lack the install button.
    for (auto* dialog : {&error, &upToDate}) {
        EXPECT_NE(button(*dialog, "updateCheck.ok"), nullptr);
        EXPECT_EQ(button(*dialog, "updateCheck.installOnQuit"), nullptr);
    }
}

TEST(UpdateCheckDialogPresenter, KeepsOneDialogOpenAtATime) {
    UpdateCheckDialogPresenter presenter;
    // Empty until the callback runs, so the comparison below also proves that the callback was
    // called at all.
    std::optional<Choice> answered;
    presenter.showUpdate("2.0", [&](Choice c) { answered = c; });
    // A QPointer turns null when its object is destroyed, which is how the test can see the
    // deletion later; a raw pointer would just dangle.
    QPointer<UpdateCheckDialog> first = presenter.current();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Asked for while the update's dialog is still open and unanswered, which forces the presenter
    // to deal with the first one.
    presenter.showUpToDate();
    // deleteLater() only posts an event, and processEvents() called outside a running event loop
    // leaves such events waiting. Sending them explicitly makes the deletion happen before the
    // checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing the update's dialog for the next is "remind me later".
    EXPECT_EQ(answered, Choice::remindLater);
    EXPECT_FALSE(first);
    ASSERT_NE(presenter.current(), nullptr);
    EXPECT_EQ(labelText(*presenter.current(), "updateCheck.title"), "You're up to date");
}

TEST(UpdateCheckDialog, Screenshots) {
    UpdateCheckDialog update(Kind::update, "2.0", [](Choice) {});
    // The dialog has not been shown, so nothing has sized it yet; this gives it the size its
    // layout asks for before the pictures are taken.
    update.adjustSize();
    EXPECT_TRUE(testing::saveLightAndDark(update, "UpdateCheckDialog", "update"));
    UpdateCheckDialog upToDate(Kind::upToDate, {}, nullptr);
    upToDate.adjustSize();
    EXPECT_TRUE(testing::saveLightAndDark(upToDate, "UpdateCheckDialog", "upToDate"));
    UpdateCheckDialog error(Kind::error, "network error: Could not resolve host", nullptr);
    error.adjustSize();
    EXPECT_TRUE(testing::saveLightAndDark(error, "UpdateCheckDialog", "error"));
}

} // namespace
} // namespace ferrow
