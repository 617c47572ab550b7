// The app chips over a real settings store and installed apps from desktop files in a temporary
// data folder: the flow's line breaking as a table, the chips as a user edits them, the picker
// they open, and screenshots of a list that wraps.
#include "Views/Settings/AppChipsView.h"

#include "Engine/Settings/AppListModel.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "Tests/Support/DesktopAppCatalogue.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Settings/AddAppChip.h"
#include "Views/Settings/AppChip.h"
#include "Views/Settings/AppChipFlow.h"
#include "Views/Settings/ChipFlowLayout.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace ferrow {
namespace {

using Arrangement = ChipFlowLayout::Arrangement;

// One case for the arrangement. A width of nullopt means unbounded, which is different from a
// width of 0.
struct FlowRow {
    const char* name;
    std::vector<QSize> sizes;
    std::optional<int> width;
    Arrangement expected;
};

void PrintTo(const FlowRow& row, std::ostream* out) {
    *out << row.name;
}

} // namespace

// This sits outside the unnamed namespace because Arrangement belongs to a class in ferrow, and
// argument-dependent lookup searches that namespace without looking into the unnamed one. FlowRow
// is declared inside the unnamed namespace, so its printer lives there.
void PrintTo(const Arrangement& arrangement, std::ostream* out) {
    *out << arrangement.size << " with";
    for (const auto& frame : arrangement.frames)
        *out << " [" << frame << ']';
}

namespace {

class ChipFlowArrangement : public ::testing::TestWithParam<FlowRow> {};

// At width 95 the second chip would end at 40 + 6 + 50 = 96, so it starts a new line at y = 26 + 6
// = 32 and the size becomes 50 by 58. A line advances by its tallest chip: after heights 20 and 30
// the next one starts at 36. The first chip of a line stays there even when it is too wide, so the
// resulting size can exceed the given width, as 200 does for a width of 100.
TEST_P(ChipFlowArrangement, BreaksLinesOnlyWhenTheNextChipWouldPassTheWidth) {
    const auto& row = GetParam();
    EXPECT_EQ(ChipFlowLayout::arrange(row.sizes, row.width, 6), row.expected);
}

// With spacing 6: two chips of 40 and 50 end at 96.
INSTANTIATE_TEST_SUITE_P(
    Table, ChipFlowArrangement,
    ::testing::Values(FlowRow{"Empty", {}, 100, {QSize(0, 0), {}}},
                      FlowRow{"ExactFitStaysOnTheLine",
                              {{40, 26}, {50, 26}},
                              96,
                              {QSize(96, 26), {QRect(0, 0, 40, 26), QRect(46, 0, 50, 26)}}},
                      FlowRow{"OnePointLessWraps",
                              {{40, 26}, {50, 26}},
                              95,
                              {QSize(50, 58), {QRect(0, 0, 40, 26), QRect(0, 32, 50, 26)}}},
                      FlowRow{"AnOversizedChipStandsAloneAtTheStart",
                              {{30, 26}, {200, 26}, {30, 26}},
                              100,
                              {QSize(200, 90),
                               {QRect(0, 0, 30, 26), QRect(0, 32, 200, 26), QRect(0, 64, 30, 26)}}},
                      FlowRow{"AnOversizedFirstChipStaysOnTheFirstLine",
                              {{200, 26}},
                              100,
                              {QSize(200, 26), {QRect(0, 0, 200, 26)}}},
                      FlowRow{"EachLineBelowTheTallestOfTheOneAbove",
                              {{40, 20}, {40, 30}, {40, 10}, {40, 26}},
                              90,
                              {QSize(86, 62),
                               {QRect(0, 0, 40, 20), QRect(46, 0, 40, 30), QRect(0, 36, 40, 10),
                                QRect(46, 36, 40, 26)}}},
                      FlowRow{
                          "UnboundedWidthIsOneLine",
                          {{40, 26}, {500, 26}, {40, 30}},
                          std::nullopt,
                          {QSize(592, 30),
                           {QRect(0, 0, 40, 26), QRect(46, 0, 500, 26), QRect(552, 0, 40, 30)}}},
                      FlowRow{"ZeroWidthPutsEachChipOnItsOwnLine",
                              {{40, 26}, {40, 26}},
                              0,
                              {QSize(40, 58), {QRect(0, 0, 40, 26), QRect(0, 32, 40, 26)}}}));

// A fixed-size child, to place.
class Block final : public QWidget {
public:
    Block(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// The margins of 3 and 4 move the origin from (10, 20) to (13, 24). The third block starts at 13 +
// 40 + 6 = 59, so the hidden one takes neither width nor spacing. A width of 99 leaves 96 inside
// the margin, an exact fit of height 26 + 4 = 30, while 98 leaves 95 and wraps to 58 + 4 = 62.
TEST(ChipFlowLayoutPlacing, PlacesFromTheBoundsOriginAndSkipsHiddenItems) {
    QWidget host;
    auto* flow = new ChipFlowLayout(6, &host);
    flow->setContentsMargins(3, 4, 0, 0);
    auto* first = new Block({40, 26}, &host);
    auto* hidden = new Block({40, 26}, &host);
    auto* third = new Block({50, 26}, &host);
    for (auto* block : {first, hidden, third})
        flow->addWidget(block);
    // The host is never shown, so none of the blocks is visible. The layout must therefore go by
    // the explicit hide and not by visibility, or it would skip all three.
    hidden->hide();
    flow->setGeometry(QRect(10, 20, 99, 200));
    EXPECT_EQ(first->geometry(), QRect(13, 24, 40, 26));
    EXPECT_EQ(third->geometry(), QRect(59, 24, 50, 26));
    EXPECT_EQ(flow->heightForWidth(99), 30);
    EXPECT_EQ(flow->heightForWidth(98), 62);
    EXPECT_EQ(flow->sizeHint(), QSize(99, 30));
}

// These carry the same ids and names as the catalogue entries below, so a list made by ticking
// rows compares equal to one written with these constants.
const AppRef mail{"org.mail", "Mail"};
const AppRef notes{"org.notes", "Notes"};
const AppRef terminal{"org.terminal", "Terminal"};

class AppChipsViewTest : public ::testing::Test {
protected:
    AppChipsViewTest() {
        catalogue.add("org.mail", "Mail");
        catalogue.add("org.notes", "Notes");
        catalogue.add("org.terminal", "Terminal");
        catalogue.add("org.calendar", "Calendar");
        catalogue.add("org.att", "AT&T Connect");
        // The doubled backslash puts the two characters \n into the desktop file, where the format
        // reads them as an escape for a line break. The name the application sees therefore has
        // two lines.
        catalogue.add("org.markup", "<i>Two</i>\\nLines");
        catalogue.running = {"org.mail"};
    }
    // The view goes first and its deferred deletions are delivered here, while the list, queue and
    // settings it works with are still alive.
    ~AppChipsViewTest() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Setting up the list is itself a write, so the counter is cleared afterwards and the tests
    // count only what the view causes.
    void store(std::vector<AppRef> apps) {
        settings.update([&](FerrowSettings& s) { s.neverShow = std::move(apps); });
        defaults.writes = 0;
    }
    std::vector<AppRef> stored() const { return settings.current().neverShow; }
    // No parent layout sizes the view, so it gets the height that its own wrapping needs at this
    // width. The pump then loads the catalogue, which means a test that needs the state before
    // that must build the view itself.
    void show(int width = 420) {
        view = std::make_unique<AppChipsView>(list, QStringLiteral("settings.windows.neverShow"));
        view->resize(width, view->heightForWidth(width));
        view->show();
        pump();
    }
    // The main queue brings the catalogue in; Qt's loop runs the queued refresh and deletions.
    void pump() {
        // Work on one queue can leave work on the other, so both are drained in turn, three times
        // over. Deletions are sent by name because processEvents would leave them pending.
        for (int i = 0; i < 3; ++i) {
            queue.runPending();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    // Goes through the flow's apps and looks up each one's chip by id, so the result follows the
    // list's order and not the order in which the widgets were created.
    std::vector<QString> chipNames() const {
        std::vector<QString> names;
        for (const auto& app : view->flow().apps())
            names.push_back(view->flow().chip(app.bundleID)->objectName());
        return names;
    }
    // Returns null when the view holds no such chip, which is how the tests check a removal. The
    // check comes after a pump, once deferred deletions have run.
    AppChip* chip(const char* id) const {
        return view->findChild<AppChip*>(QStringLiteral("settings.windows.neverShow.chip.") +
                                         QString::fromLatin1(id));
    }
    AddAppChip* addChip() const {
        return view->findChild<AddAppChip*>(QStringLiteral("settings.windows.neverShow.add"));
    }
    // Opens the picker by a real click on the add chip, and returns null if none opened.
    palem::PalemAppPickerSheet* openPicker() {
        QTest::mouseClick(addChip(), Qt::LeftButton);
        pump();
        return view->picker();
    }
    // The event is sent straight to the chip and handled before sendEvent returns. The menu is
    // then found as the chip's child, so this works only with a menu that does not block while
    // open.
    QMenu* openContextMenu(AppChip& target) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, target.rect().center(),
                                target.mapToGlobal(target.rect().center()));
        QApplication::sendEvent(&target, &event);
        return target.findChild<QMenu*>();
    }
    // Clicks the row with this display text, which toggles it: a row already ticked loses its
    // tick. The click goes to the viewport because visualRect is given in viewport coordinates. An
    // unknown name is a non-fatal failure.
    static void tick(palem::PalemAppPickerSheet& picker, const QString& name) {
        auto* list = picker.list();
        auto* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto index = model->index(row, 0);
            if (index.data().toString() == name) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << name;
    }

    // The order of the members matters. Each one is declared after those it refers to, from the
    // defaults through the settings and the queue to the list, and the view comes last so that it
    // would be destroyed first.
    testing::DesktopAppCatalogue catalogue;
    testing::CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    // The pointer to member selects which app list in the settings this model reads and changes,
    // the same one that store() and stored() use.
    AppListModel list{{.settings = settings,
                       .appList = catalogue.listing(),
                       .field = &FerrowSettings::neverShow,
                       .mainQueue = queue}};
    std::unique_ptr<AppChipsView> view;
};

TEST_F(AppChipsViewTest, AnEmptyListShowsTheAddChipAloneAtTheOrigin) {
    show();
    ASSERT_NE(addChip(), nullptr);
    EXPECT_TRUE(chipNames().empty());
    EXPECT_EQ(addChip()->pos(), QPoint(0, 0));
    EXPECT_EQ(addChip()->height(), AppChip::chipHeight);
    // With a single item the view's size is that item's size, so the flow adds no margin and no
    // trailing spacing.
    EXPECT_EQ(view->sizeHint(), addChip()->sizeHint());
    EXPECT_EQ(addChip()->text(), "Add App\u2026");
    EXPECT_EQ(defaults.writes, 0) << "showing writes nothing";
}

TEST_F(AppChipsViewTest, ChipsFollowTheListsOrderAndShowNamesAsPlainOneLineText) {
    // The second app's name holds both markup and a line break, and the third app is not in the
    // catalogue.
    store({terminal, {"org.markup", "<i>Two</i>\nLines"}, {"org.gone", "Gone Editor"}});
    show();
    EXPECT_EQ(chipNames(), (std::vector<QString>{"settings.windows.neverShow.chip.org.terminal",
                                                 "settings.windows.neverShow.chip.org.markup",
                                                 "settings.windows.neverShow.chip.org.gone"}));
    auto* markup = chip("org.markup");
    ASSERT_NE(markup, nullptr);
    auto* label = markup->findChild<palem::PanelLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The tags stay as literal characters, while the line break becomes a space so that the chip
    // keeps to one line.
    EXPECT_EQ(label->text(), "<i>Two</i> Lines");
    EXPECT_EQ(markup->removeButton()->accessibleName(), "Remove <i>Two</i> Lines");
    // An app that is no longer installed shows with its stored name.
    EXPECT_EQ(chip("org.gone")->findChild<palem::PanelLabel*>()->text(), "Gone Editor");
}

TEST_F(AppChipsViewTest, TheRemoveMarkRemovesAndTheOthersMoveUp) {
    store({mail, notes, terminal});
    show();
    // Taken before the click, because the removal moves the chips that follow.
    const QPoint notesPlace = chip("org.notes")->pos();
    QTest::mouseClick(chip("org.notes")->removeButton(), Qt::LeftButton);
    // The setting changes during the click itself. The chips catch up only in the pump below.
    EXPECT_EQ(stored(), (std::vector<AppRef>{mail, terminal}));
    pump();
    EXPECT_EQ(chip("org.notes"), nullptr);
    EXPECT_EQ(chip("org.terminal")->pos(), notesPlace);
    EXPECT_EQ(defaults.writes, 1);
}

TEST_F(AppChipsViewTest, TheContextActionRemovesAndShowsTheAmpersand) {
    store({mail, {"org.att", "AT&T Connect"}});
    show();
    auto* target = chip("org.att");
    ASSERT_NE(target, nullptr);
    // Held in a QPointer so that the last check can tell that the closed menu was deleted and not
    // just hidden.
    QPointer<QMenu> menu = openContextMenu(*target);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    auto* action = menu->actions().front();
    // "&&" is how a menu writes one literal '&': no mnemonic.
    EXPECT_EQ(action->text(), "Remove AT&&T Connect");
    EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty());
    // Triggering an action from code does not close its menu as a user's click would, so the menu
    // is closed separately.
    action->trigger();
    menu->close();
    EXPECT_EQ(stored(), std::vector<AppRef>{mail});
    pump();
    EXPECT_EQ(chip("org.att"), nullptr);
    EXPECT_TRUE(menu.isNull());
}

TEST_F(AppChipsViewTest, PickerOpensWithTheListTickedAndDoneAddsInNameOrder) {
    store({terminal, {"org.gone", "Gone Editor"}});
    show();
    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The app that is not installed is ticked as well. Without its row, pressing Done could not
    // keep it in the list.
    EXPECT_EQ(picker->selection(), (QSet<QString>{"org.terminal", "org.gone"}));
    std::vector<QString> rows;
    for (const auto& item : picker->items())
        rows.push_back(item.name);
    // Six catalogue entries and the stored app that is not among them, sorted by name, with '<'
    // ahead of the letters. Mail is at index 4 and Gone Editor at index 3, which the checks below
    // rely on. Unlike the chip's label, a row's name keeps its line break.
    EXPECT_EQ(rows, (std::vector<QString>{"<i>Two</i>\nLines", "AT&T Connect", "Calendar",
                                          "Gone Editor", "Mail", "Notes", "Terminal"}));
    EXPECT_TRUE(picker->items()[4].isRunning);
    EXPECT_FALSE(picker->items()[3].isRunning) << "not installed, so not running";
    EXPECT_EQ(picker->items()[4].detail, "org.mail");

    // Notes is clicked before Calendar so that the order of clicks differs from the order of
    // names. Terminal starts ticked, so its click takes it off the list.
    tick(*picker, "Notes");
    tick(*picker, "Calendar");
    tick(*picker, "Terminal");
    EXPECT_EQ(defaults.writes, 0) << "only Done changes the list";
    QTest::mouseClick(picker->doneButton(), Qt::LeftButton);
    pump();
    // Apps that stay keep their place at the front, and the new ones follow in name order,
    // whatever order they were ticked in.
    EXPECT_EQ(stored(), (std::vector<AppRef>{{"org.gone", "Gone Editor"},
                                             {"org.calendar", "Calendar"},
                                             {"org.notes", "Notes"}}));
    EXPECT_EQ(view->picker(), nullptr);
    EXPECT_NE(chip("org.calendar"), nullptr);
    EXPECT_EQ(chip("org.terminal"), nullptr);
}

TEST_F(AppChipsViewTest, LeavingThePickerWithoutDoneChangesNothing) {
    store({terminal});
    show();
    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    tick(*picker, "Mail");
    // Escape goes to the search field's inner line edit, so the key has to close the picker from
    // there.
    QTest::keyClick(picker->searchField()->field(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(view->picker(), nullptr);
    EXPECT_EQ(stored(), std::vector<AppRef>{terminal});
    EXPECT_EQ(defaults.writes, 0);

    // The next picker starts from the list again.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Mail was ticked in the abandoned picker and must not reappear, so the selection comes from
    // the stored list each time.
    EXPECT_EQ(picker->selection(), QSet<QString>{"org.terminal"});
}

TEST_F(AppChipsViewTest, DoneWithoutAChangeWritesNothing) {
    // Stored out of name order on purpose: if Done sorted the apps it keeps, the list would change
    // and a write would be counted.
    store({terminal, mail});
    show();
    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->doneButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(stored(), (std::vector<AppRef>{terminal, mail}));
    EXPECT_EQ(defaults.writes, 0);
}

// The picker opened before the catalogue answered: the catalogue's rows show in it, ticks kept.
TEST_F(AppChipsViewTest, ACatalogueThatArrivesWhileThePickerIsOpenShowsInIt) {
    store({terminal});
    // Built by hand because the show() helper pumps, which would bring in the catalogue before the
    // picker opens.
    view = std::make_unique<AppChipsView>(list, QStringLiteral("settings.windows.neverShow"));
    view->show();
    view->openPicker();
    auto* picker = view->picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->items().size(), 1u) << "only the stored app before the catalogue";
    pump();
    // The same picker object has to survive the refresh. Replacing it would lose the user's ticks.
    ASSERT_EQ(view->picker(), picker);
    // Six and not seven: Terminal is both stored and in the catalogue, and the two are merged into
    // one row.
    EXPECT_EQ(picker->items().size(), 6u);
    EXPECT_EQ(picker->selection(), QSet<QString>{"org.terminal"});
    tick(*picker, "Mail");
    QTest::mouseClick(picker->doneButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(stored(), (std::vector<AppRef>{terminal, mail}));
}

TEST_F(AppChipsViewTest, AnEmptyCatalogueListsTheStoredAppsOnly) {
    testing::DesktopAppCatalogue empty;
    // A second model over the same settings, differing from the fixture's only in its empty
    // catalogue.
    AppListModel emptyList{{.settings = settings,
                            .appList = empty.listing(),
                            .field = &FerrowSettings::neverShow,
                            .mainQueue = queue}};
    store({terminal});
    view = std::make_unique<AppChipsView>(emptyList, QStringLiteral("settings.windows.neverShow"));
    view->show();
    pump();
    QTest::mouseClick(addChip(), Qt::LeftButton);
    ASSERT_NE(view->picker(), nullptr);
    ASSERT_EQ(view->picker()->items().size(), 1u);
    EXPECT_EQ(view->picker()->items()[0].name, "Terminal");
    EXPECT_FALSE(view->picker()->items()[0].isRunning);
    // The view is a fixture member and would outlive the local model it was given, so it is
    // destroyed before that model goes out of scope.
    view.reset();
}

TEST_F(AppChipsViewTest, ScreenshotsWrapOntoTwoLines) {
    store({mail,
           notes,
           terminal,
           {"org.calendar", "Calendar"},
           {"org.att", "AT&T Connect"},
           {"org.gone", "Gone Editor"}});
    // This width holds the first four chips on one line. The fifth starts the second line, and the
    // add chip follows on that line.
    show(420);
    const int secondLine = AppChip::chipHeight + AppChipFlow::spacing;
    EXPECT_EQ(chip("org.mail")->y(), 0);
    EXPECT_EQ(chip("org.att")->pos(), QPoint(0, secondLine));
    EXPECT_EQ(addChip()->y(), secondLine);
    // Two rows and the one gap between them, with no spacing below the last row.
    EXPECT_EQ(view->height(), secondLine + AppChip::chipHeight);
    EXPECT_TRUE(
        testing::saveLightAndDark(*view, "AppChipsView", "wrapping", [this](palem::AppearanceKind) {
            // Focus is cleared before each picture so that no focus mark appears in it, and the
            // pump then lets the repaint happen.
            if (auto* focused = view->focusWidget())
                focused->clearFocus();
            pump();
        }));
}

} // namespace
} // namespace ferrow
