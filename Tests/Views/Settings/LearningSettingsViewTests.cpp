// The Learning pane offscreen over the real settings store and the real learning service, whose
// habit file is crafted in a temporary data folder.
#include "Engine/Settings/LearningSettingsModel.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "Tests/Support/LearningPaneHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Settings/LearningConfirmation.h"
#include "Views/Settings/LearningHabitRow.h"
#include "Views/Settings/LearningSettingsView.h"
#include "Views/Settings/SettingsMeterBar.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using testing::LearningPaneHarness;
using Habit = LearningPaneHarness::Habit;
using Day = LearningPaneHarness::Day;

// Mail goes on to the browser 2/3 of the time and to the editor 1/3; the terminal always goes
// on to the editor. Outside text in the names: markup must show as typed.
const std::vector<Habit> habits{{"org.example.mail", "org.example.browser", 4.5},
                                {"org.example.mail", "org.example.editor", 2},
                                {"org.example.terminal", "org.example.editor", 5}};
// The terminal has no entry here, so the pane finds no name for it and its row falls back to the
// identifier.
const std::vector<InstalledApp> installed{{{"org.example.mail", "<b>Mail</b> &amp; Co"}, true},
                                          {{"org.example.browser", "Browser"}, false},
                                          {{"org.example.editor", "Editor"}, false}};
// Object name of the mail-to-browser row: a fixed prefix, then the from and to identifiers joined
// by a dot. The row's forget button has the same name with ".forget" appended.
const QString mailToBrowser =
    QStringLiteral("settings.learning.habit.org.example.mail.org.example.browser");

// Builds the chain the tests drive: the harness over its temporary folder, a model over the
// harness, and the pane over the model inside a shown window. The members and helpers are public
// because the lambdas in the sheet table below call them from outside the class.
class LearningPaneTest : public ::testing::Test {
public:
    // The default day reads as 4 suggestions shown, 3 of them right and 11 switches, which gives
    // the "8 times out of 10" and "11 switches" the tests expect. A subclass passes other habits
    // or days to start the same pane from another file.
    explicit LearningPaneTest(const std::vector<Habit>& learned = habits,
                              const std::vector<Day>& days = {{0, 4, 3, 11}})
        : harness(std::make_unique<LearningPaneHarness>(learned, days)) {
        // The app list is filled before the model and the view exist, so it is complete whenever
        // the pane first asks for names.
        harness->appList.apps = installed;
        model = std::make_unique<LearningSettingsModel>(harness->dependencies());
        window = std::make_unique<QWidget>();
        window->resize(520, 900);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The window owns the view as its parent; the raw pointer is valid only until the window
        // is reset.
        view = new LearningSettingsView(*model, window.get());
        column->addWidget(view);
        window->show();
        // The first settle lets the show event and the pane's refresh run, which queues the
        // request for names. That request waits in the harness until its main jobs are run, and
        // the second settle then draws the answer.
        settle();
        // The names the pane asked for as it came on screen.
        harness->runMainJobs();
        settle();
    }
    ~LearningPaneTest() override {
        // The window goes first and its deferred deletions are flushed here, while the model and
        // the harness that the widgets refer to are still alive.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The pane's queued refresh, then what it queued.
    static void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
        // processEvents leaves deleteLater requests pending when no event loop is running, so they
        // are sent by hand. Without this, removed rows could still be found by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename T = QWidget> T* find(const QString& name) const {
        // Gives null when no such child exists, without failing the test, so callers can also use
        // it to check that something is gone.
        return window->findChild<T*>(name);
    }
    QString textOf(const QString& name) const {
        auto* label = find<palem::PanelLabel>(name);
        // A missing label becomes a text that no expectation matches, so the comparison fails with
        // a readable message instead of a null dereference.
        return label ? label->text() : QStringLiteral("<none>");
    }
    void click(QWidget* widget) {
        // The assertion leaves only this helper; the calling test carries on after the recorded
        // failure.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    void pressIn(QWidget* target, int qtKey) {
        QTest::keyClick(target, Qt::Key(qtKey));
        settle();
    }
    // Each row's from-name, to-name and percentage, top to bottom.
    std::vector<std::vector<QString>> shownRows() const {
        std::vector<std::vector<QString>> rows;
        // The texts come in the order findChildren returns the labels, which is the order they
        // were added to the row. Moving a label in the row therefore changes what the tests
        // compare.
        for (auto* row : view->rows()) {
            EXPECT_TRUE(row->isVisible());
            std::vector<QString> texts;
            for (auto* label : row->findChildren<palem::PanelLabel*>()) {
                // Checked for each label of each row, so a test that reads the rows also proves
                // that markup in an app name is not interpreted.
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                texts.push_back(label->text());
            }
            rows.push_back(texts);
        }
        return rows;
    }
    bool showsEmptyText() const {
        auto* empty = find<palem::PanelLabel>(QStringLiteral("settings.learning.habits.empty"));
        // isVisible is false as well when a parent is hidden, so this means the text is really on
        // screen, not merely present.
        return empty && empty->isVisible();
    }

    // Declared in order of dependence. Members are destroyed in reverse, so the window goes before
    // the model and the model before the harness.
    std::unique_ptr<LearningPaneHarness> harness;
    std::unique_ptr<LearningSettingsModel> model;
    std::unique_ptr<QWidget> window;
    LearningSettingsView* view = nullptr;
};

TEST_F(LearningPaneTest, ShowsTheWeekAndTheHabitsWithCatalogueNamesAsPlainText) {
    // 3 right out of 4 is 7.5 out of 10, which the title rounds up to 8.
    EXPECT_EQ(textOf(QStringLiteral("settings.learning.week.title")),
              "Suggestions were right 8 times out of 10");
    EXPECT_EQ(textOf(QStringLiteral("settings.learning.week.switches")), "11 switches");
    auto* meter = find<SettingsMeterBar>(QStringLiteral("settings.learning.week.meter"));
    ASSERT_TRUE(meter);
    // The meter keeps the exact share, 3 / 4 = 0.75, and not the rounded 0.8 of the title.
    EXPECT_DOUBLE_EQ(meter->fraction(), 0.75);
    EXPECT_EQ(meter->label(), "Suggestions right this week");
    // Rows run from the highest percentage down, not in the order the habits were given: the
    // terminal comes last in the habit list and first here.
    EXPECT_EQ(shownRows(),
              (std::vector<std::vector<QString>>{{"org.example.terminal", "Editor", "100%"},
                                                 {"<b>Mail</b> &amp; Co", "Browser", "67%"},
                                                 {"<b>Mail</b> &amp; Co", "Editor", "33%"}}))
        << "an app the catalogue lacks shows its identifier";
    EXPECT_FALSE(showsEmptyText());
    EXPECT_TRUE(find(mailToBrowser + QStringLiteral(".forget")));
    EXPECT_EQ(harness->defaults.writes, 0) << "showing the pane writes nothing";
}

TEST_F(LearningPaneTest, ForgettingARowRemovesItFromThePaneAndFromTheFile) {
    auto* forget = find<palem::PalemSymbolButton>(mailToBrowser + QStringLiteral(".forget"));
    ASSERT_TRUE(forget);
    EXPECT_EQ(forget->accessibleName(), "Forget this habit");
    click(forget);
    // The click has only settled the widgets so far; the harness's main jobs have not been run
    // since.
    EXPECT_FALSE(find(mailToBrowser)) << "gone before the file is written";
    // The file may be read only after the queued jobs have run and the model's wait has returned;
    // the jobs are run again afterwards for anything queued meanwhile. Read earlier, the file
    // could still hold the pair.
    harness->runMainJobs();
    model->waitForForgetting();
    harness->runMainJobs();
    settle();
    EXPECT_EQ(view->rows().size(), 1u) << "mail keeps the editor alone, too little to list";
    const auto file = harness->onDisk();
    ASSERT_TRUE(file);
    // at() throws when the key is absent, so this also requires that mail itself is still in the
    // file and lost only its browser entry.
    EXPECT_FALSE(file->transitions.at("org.example.mail").contains("org.example.browser"));
    EXPECT_TRUE(file->transitions.at("org.example.terminal").contains("org.example.editor"));
}

// More habits than the pane lists: a forget brings the next one in.
std::vector<Habit> manyHabits() {
    std::vector<Habit> learned;
    // Two habits beyond the limit, all of equal weight. Counting from 10 gives each name two
    // digits while the count stays below 90, so sorting by name and by number agree and the next
    // habit to appear can be predicted.
    for (int app = 0; app < int(LearningSettingsModel::habitLimit) + 2; ++app)
        learned.push_back({"org.example.app" + std::to_string(10 + app), "org.example.editor", 5});
    return learned;
}

class FullLearningPane : public LearningPaneTest {
protected:
    FullLearningPane() : LearningPaneTest(manyHabits()) {}
};

TEST_F(FullLearningPane, ForgettingARowKeepsEveryOtherRowAndShowsTheNextHabitAtOnce) {
    // A copy of the row pointers, so the later comparison is about the identity of the widgets and
    // not about equal texts.
    const auto before = view->rows();
    ASSERT_EQ(before.size(), std::size_t(LearningSettingsModel::habitLimit));
    // Becomes null by itself when the row is destroyed, which a plain pointer could not show.
    const QPointer<LearningHabitRow> forgotten = before.front();
    // Not the fixture's click(), because that settles twice and would hide a next habit that
    // arrives only with a second refresh.
    QTest::mouseClick(forgotten->forgetButton(), Qt::LeftButton);
    // The refresh the click asked for, and nothing after it.
    QApplication::processEvents();
    const auto after = view->rows();
    ASSERT_EQ(after.size(), before.size());
    // Compares the old rows from the second on with the new rows from the first on. The size
    // assertion above matters here, since this form of std::equal does not check the length of the
    // second range.
    EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin()))
        << "the other rows are the same rows, in the same order";
    EXPECT_TRUE(after.back()->isVisible()) << "the next habit is shown with the refresh";
    // The rows start at app10, so with N of them the last shown is app(10 + N - 1) and the one
    // that moves in is app(10 + N).
    EXPECT_EQ(after.back()->pair(), (AppPair{"org.example.app" + std::to_string(10 + before.size()),
                                             "org.example.editor"}));
    settle();
    // The removed row may outlive the refresh; once settle has sent the deferred deletions it has
    // to be gone.
    EXPECT_FALSE(forgotten);
}

// A way to leave the forget sheet, and whether it forgets.
struct SheetRow {
    const char* name;
    // Must return with the widgets settled, because the test checks the pane right after it. The
    // fixture's click and pressIn both do that.
    std::function<void(LearningPaneTest&, LearningConfirmation&)> leave;
    bool forgets;
    bool closes;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; otherwise it
// would dump the bytes of the struct.
void PrintTo(const SheetRow& row, std::ostream* out) {
    *out << row.name;
}

class ForgetSheet : public LearningPaneTest, public ::testing::WithParamInterface<SheetRow> {};

TEST_P(ForgetSheet, OnlyForgetEmptiesThePaneAndErasesTheFileLeavingTheSettings) {
    const auto& row = GetParam();
    // Both values differ from the defaults, so a forget that reset the settings would show up in
    // the comparison at the end.
    harness->settings.update([](FerrowSettings& s) {
        s.pins = {{"org.example.mail", "Mail"}};
        s.useTimeOfDay = false;
    });
    const auto settingsBefore = harness->settings.current();
    // Taken after the update above, so that its own write is not counted.
    const int writesBefore = harness->defaults.writes;
    click(find(QStringLiteral("settings.learning.forgetEverything")));
    auto* sheet = view->forgetSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return would then
    // press one. Neither button may answer it, as one of them erases everything.
    for (auto* button : sheet->findChildren<QPushButton*>())
        EXPECT_FALSE(button->autoDefault() || button->isDefault()) << button->objectName();

    row.leave(*this, *sheet);

    // Closing and forgetting are checked apart: Return does neither, Escape and Cancel only close,
    // and the confirm button does both.
    EXPECT_EQ(view->confirmsForgetting(), !row.closes);
    // Unlike the forgetting of one row, no main jobs are run or waited for first: the file has to
    // be gone by the time the sheet's click has settled.
    EXPECT_EQ(std::filesystem::exists(harness->habitFile()), !row.forgets);
    EXPECT_EQ(showsEmptyText(), row.forgets);
    EXPECT_EQ(view->rows().empty(), row.forgets);
    EXPECT_EQ(textOf(QStringLiteral("settings.learning.week.title")),
              row.forgets ? "No suggestions were shown this week yet"
                          : "Suggestions were right 8 times out of 10");
    EXPECT_EQ(textOf(QStringLiteral("settings.learning.week.switches")),
              row.forgets ? "0 switches" : "11 switches");
    EXPECT_EQ(harness->settings.current(), settingsBefore);
    EXPECT_EQ(harness->defaults.writes, writesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ForgetSheet,
    ::testing::Values(
        SheetRow{"returnDoesNothing",
                 [](LearningPaneTest& t, LearningConfirmation& sheet) {
                     auto* confirm = sheet.findChild<QWidget*>("settings.learning.forget.confirm");
                     // The hardest case for Return: the confirm button holds the focus, and the
                     // key goes first to the sheet and then to the button itself.
                     confirm->setFocus();
                     t.pressIn(&sheet, Qt::Key_Return);
                     t.pressIn(confirm, Qt::Key_Return);
                 },
                 false, false},
        SheetRow{"escapeCancels",
                 [](LearningPaneTest& t, LearningConfirmation& sheet) {
                     t.pressIn(&sheet, Qt::Key_Escape);
                 },
                 false, true},
        SheetRow{"cancel",
                 [](LearningPaneTest& t, LearningConfirmation& sheet) {
                     t.click(sheet.findChild<QWidget*>("settings.learning.forget.cancel"));
                 },
                 false, true},
        SheetRow{"forget",
                 [](LearningPaneTest& t, LearningConfirmation& sheet) {
                     t.click(sheet.findChild<QWidget*>("settings.learning.forget.confirm"));
                 },
                 true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each switch, found by its identifier, and the field it writes.
struct SwitchRow {
    const char* name;
    const char* identifier;
    // A pointer to member, so one test body can clear and compare whichever field the row names.
    bool FerrowSettings::*field;
};

void PrintTo(const SwitchRow& row, std::ostream* out) {
    *out << row.name;
}

class LearningSwitch : public LearningPaneTest, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(LearningSwitch, WritesOnlyItsField) {
    const auto& row = GetParam();
    auto* toggle = find<palem::PalemToggle>(QString::fromLatin1(row.identifier));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked());
    // A full copy with a single field changed. Comparing whole settings afterwards catches a
    // switch that also touches another field.
    auto expected = harness->settings.current();
    expected.*row.field = false;
    // Aimed at the drawn switch, since the centre of the whole widget may lie on the label
    // instead.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    settle();
    EXPECT_EQ(harness->settings.current(), expected);
    EXPECT_EQ(harness->defaults.writes, 1);
    EXPECT_FALSE(toggle->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Fields, LearningSwitch,
                         ::testing::Values(SwitchRow{"learn", "settings.learning.learn",
                                                     &FerrowSettings::learnFromSwitching},
                                           SwitchRow{"timeOfDay", "settings.learning.timeOfDay",
                                                     &FerrowSettings::useTimeOfDay},
                                           SwitchRow{"rest", "settings.learning.rest",
                                                     &FerrowSettings::restWhenOftenWrong}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LearningPaneTest, TheRestSwitchHidesItsLabelAndKeepsItAsItsName) {
    auto* toggle = find<palem::PalemToggle>(QStringLiteral("settings.learning.rest"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isLabelHidden());
    // An empty accessible name is acceptable as long as the button's own text, hidden on screen,
    // still carries the words.
    EXPECT_EQ(toggle->accessibleName().isEmpty() ? toggle->text() : toggle->accessibleName(),
              "Rest when often wrong");
}

class EmptyLearningPane : public LearningPaneTest {
protected:
    EmptyLearningPane() : LearningPaneTest({}, {}) {}
};

TEST_F(EmptyLearningPane, ShowsTheEmptyTextsAndAnEmptyMeter) {
    EXPECT_TRUE(showsEmptyText());
    EXPECT_TRUE(view->rows().empty());
    EXPECT_EQ(textOf(QStringLiteral("settings.learning.week.title")),
              "No suggestions were shown this week yet");
    EXPECT_EQ(textOf(QStringLiteral("settings.learning.week.switches")), "0 switches");
    // With no suggestions shown there is nothing to divide by; the meter has to read 0.
    EXPECT_EQ(find<SettingsMeterBar>(QStringLiteral("settings.learning.week.meter"))->fraction(),
              0);
    EXPECT_FALSE(std::filesystem::exists(harness->habitFile())) << "showing it creates no file";
}

class OverfullWeekPane : public LearningPaneTest {
protected:
    // 9 right out of 3 shown, a week that is inconsistent in the file itself.
    OverfullWeekPane() : LearningPaneTest(habits, {{0, 3, 9, 3}}) {}
};

TEST_F(OverfullWeekPane, MoreHitsThanShownFillTheMeterAndNothingElse) {
    // 9 / 3 would be 3; the share is capped at 1, and the title says 10 out of 10 rather than 30.
    EXPECT_EQ(find<SettingsMeterBar>(QStringLiteral("settings.learning.week.meter"))->fraction(),
              1);
    EXPECT_EQ(textOf(QStringLiteral("settings.learning.week.title")),
              "Suggestions were right 10 times out of 10");
    EXPECT_EQ(view->rows().size(), 3u);
}

TEST_F(LearningPaneTest, Screenshots) {
    // The check inside is an EXPECT, so a failed image does not keep the later states from being
    // saved.
    const auto save = [&](QWidget& widget, const QString& state) {
        EXPECT_TRUE(testing::saveLightAndDark(widget, QStringLiteral("LearningSettingsView"), state,
                                              [](palem::AppearanceKind) { settle(); }));
    };
    save(*window, QStringLiteral("habits"));
    click(find(QStringLiteral("settings.learning.forgetEverything")));
    ASSERT_TRUE(view->forgetSheet());
    save(*view->forgetSheet(), QStringLiteral("forgetSheet"));
    // Confirming is what brings the pane to its empty state for the last image, so the three
    // states have to be taken in this order.
    click(view->forgetSheet()->findChild<QWidget*>("settings.learning.forget.confirm"));
    save(*window, QStringLiteral("empty"));
}

} // namespace
} // namespace ferrow
