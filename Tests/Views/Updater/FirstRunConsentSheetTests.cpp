/*
 * Drives the first-run consent sheet with key presses, clicks and a window close, then checks its
 * texts, the settings written and the answer handed to its callback. The recording defaults write
 * to a journal of strings, so a test can compare both the writes and their order. The fixture
 * joins journal, defaults, view model and sheet, and the table of cases runs on top of it with one
 * act per case. The expected result has the same shape for yes and no: two writes, one callback,
 * and a sheet that stays visible.
 */
#include "Views/Updater/FirstRunConsentSheet.h"

#include "Helpers/Updater/FirstRunConsentViewModel.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "Tests/Support/FakeUpdateController.h"
#include "Tests/Support/ViewTesting.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using Journal = std::vector<std::string>;

class FirstRunConsentSheetTest : public ::testing::Test {
public:
    // Public because the lambdas in the case table are not members and reach the buttons through
    // the fixture. The search goes by object name through all the sheet's descendants.
    QPushButton& button(const char* name) {
        auto* found = sheet.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // The order of the members matters: the defaults are built on the journal, the model on the
    // defaults, and the sheet on the model and a callback that fills answers. Destruction runs the
    // other way, so the sheet goes first.
    Journal journal;
    testing::JournalUserDefaults defaults{journal};
    palem::FirstRunConsentViewModel model{defaults, "Ferrow"};
    std::vector<bool> answers;
    FirstRunConsentSheet sheet{model, [this](bool answer) { answers.push_back(answer); }};
};

TEST_F(FirstRunConsentSheetTest, ShowsTheModelsTexts) {
    const auto* title =
        sheet.findChild<palem::PanelLabel*>(QStringLiteral("firstRunConsent.title"));
    const auto* body = sheet.findChild<palem::PanelLabel*>(QStringLiteral("firstRunConsent.body"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(title->text(), "Keep Ferrow up to date automatically?");
    // The body is compared with the model's own string, so rewording it there needs no change
    // here; the title and button texts are fixed literals.
    EXPECT_EQ(body->text(), QString::fromStdString(model.body()));
    EXPECT_EQ(button("firstRunConsent.decline").text(), "No");
    EXPECT_EQ(button("firstRunConsent.accept").text(), "Yes, Automatically");
    // The sheet's whole width range has to lie within 420 to 520: a minimum of 400 would fail here
    // even with a maximum of 500.
    EXPECT_GE(sheet.minimumWidth(), 420);
    EXPECT_LE(sheet.maximumWidth(), 520);
}

struct AnswerCase {
    const char* what;
    std::function<void(FirstRunConsentSheetTest&, FirstRunConsentSheet&)> act;
    bool answer;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's words instead
// of the bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.what;
}

class ConsentAnswers : public FirstRunConsentSheetTest,
                       public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConsentAnswers, WriteTheAnswerThenMarkItAndHandItOn) {
    sheet.open();
    // open() returns without waiting for an answer, so the events it queued are handled before the
    // act sends its input.
    QCoreApplication::processEvents();
    GetParam().act(*this, sheet);
    const std::string value = GetParam().answer ? "true" : "false";
    // The vectors compare in order, so the answer has to be written before the mark that it was
    // recorded. For no, the first entry ends in "=false" while the second still ends in "=true".
    EXPECT_EQ(journal, (Journal{"defaults PalemUpdater.automaticallyChecks=" + value,
                                "defaults PalemUpdater.firstRunConsentRecorded=true"}));
    // A callback that ran twice would leave two entries and one that never ran none; both fail.
    EXPECT_EQ(answers, (std::vector<bool>{GetParam().answer}));
    EXPECT_FALSE(model.shouldShow());
    // Dismissing is the presenter's.
    EXPECT_TRUE(sheet.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsentAnswers,
    ::testing::Values(
        AnswerCase{"Return answers yes",
                   [](FirstRunConsentSheetTest&, FirstRunConsentSheet& s) {
                       QTest::keyClick(&s, Qt::Key_Return);
                   },
                   true},
        AnswerCase{"Enter answers yes",
                   [](FirstRunConsentSheetTest&, FirstRunConsentSheet& s) {
                       QTest::keyClick(&s, Qt::Key_Enter);
                   },
                   true},
        AnswerCase{"Escape answers no",
                   [](FirstRunConsentSheetTest&, FirstRunConsentSheet& s) {
                       QTest::keyClick(&s, Qt::Key_Escape);
                   },
                   false},
        AnswerCase{"Return with No focused still answers yes",
                   [](FirstRunConsentSheetTest& t, FirstRunConsentSheet& s) {
                       // In a QDialog a focused auto-default button takes Return in place of the
                       // default one, so this case pins that focus on No does not change what
                       // Return means.
                       t.button("firstRunConsent.decline").setFocus();
                       QTest::keyClick(&s, Qt::Key_Return);
                   },
                   true},
        AnswerCase{"clicking No",
                   [](FirstRunConsentSheetTest& t, FirstRunConsentSheet&) {
                       QTest::mouseClick(&t.button("firstRunConsent.decline"), Qt::LeftButton);
                   },
                   false},
        AnswerCase{"clicking Yes",
                   [](FirstRunConsentSheetTest& t, FirstRunConsentSheet&) {
                       QTest::mouseClick(&t.button("firstRunConsent.accept"), Qt::LeftButton);
                   },
                   true},
        AnswerCase{"closing the window answers no",
                   [](FirstRunConsentSheetTest&, FirstRunConsentSheet& s) { s.close(); }, false}));

TEST_F(FirstRunConsentSheetTest, Screenshots) {
    sheet.adjustSize();
    EXPECT_TRUE(testing::saveLightAndDark(sheet, "FirstRunConsentSheet", "question"));
}

} // namespace
} // namespace ferrow
