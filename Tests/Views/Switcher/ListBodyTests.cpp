// The list body over a real session: captions and rows, numbers, tags, the scroll that follows
// the selection, rows kept across refreshes, clicks and hover, long lists and unruly text.

#include "Views/Switcher/SwitcherListBody.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Store/SettingsStore.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Switcher/ListRow.h"
#include "Views/Switcher/SwitcherItemInteraction.h"

#include "Tests/Support/Backdrop.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using palem::AppearanceKind;

namespace {

// The number is the item's whole identity: it becomes the window target, the bundle ID and the
// pid, so windowItem(3, "Notes", "List") is window 3 of com.example.3 with pid 103. Two calls with
// the same number name the same window even when app or title differ, which the tests about kept
// rows depend on.
SwitcherItem windowItem(int number, std::string app, std::string title) {
    SwitcherItem item;
    item.target = WindowTarget{static_cast<WindowNumber>(number)};
    item.app = {"com.example." + std::to_string(number), std::move(app)};
    item.pid = 100 + number;
    item.title = std::move(title);
    return item;
}

// Builds on windowItem, then replaces the window target with a tab key made of the bundle ID and
// "tab" plus the number, so number 2 gives com.example.2 and tab2. A tab therefore can't be looked
// up with window(2); tests pass the item's own target instead.
SwitcherItem tabItem(int number, std::string app, std::string title) {
    SwitcherItem item = windowItem(number, std::move(app), std::move(title));
    item.target = TabTarget{TabKey{item.app.bundleID, "tab" + std::to_string(number)}};
    item.host = "example.org";
    return item;
}

// Stamps the lane on each item as well as on the section, so the two can't disagree. The items
// arrive by value, so a list the caller keeps is left unchanged.
LaneSection section(Lane lane, std::string caption, std::vector<SwitcherItem> items) {
    for (auto& item : items)
        item.lane = lane;
    return {lane, std::move(caption), std::move(items)};
}

// A varied layout: a previous window, a suggested tab, pinned and minimised windows.
SwitcherLayout mixedLayout() {
    // Items 1 to 5 stand in reading order across the three sections, so stepping the selection by
    // two from "Drafts" lands on "Shopping list". The tests index into these sections directly,
    // for example sections[1].items[0] for the tab, so reordering them here breaks those tests.
    SwitcherLayout layout;
    layout.fromApp = AppRef{"com.example.mail", "Mail"};
    auto suggested = tabItem(2, "Safari", "Inbox — Example Mail");
    suggested.reason = SuggestionReason::usuallyNext;
    suggested.isPinned = true;
    auto minimised = windowItem(3, "Notes", "Shopping list");
    minimised.isMinimized = true;
    minimised.isAppHidden = true;
    auto placed = windowItem(4, "Terminal", "~/src/ferrow — zsh");
    placed.placeLabel = "Desktop 2";
    layout.sections = {
        section(Lane::previous, "Previous", {windowItem(1, "Mail", "Drafts")}),
        section(Lane::likelyNext, "Likely next", {suggested}),
        section(Lane::recent, "Recent", {minimised, placed, windowItem(5, "Files", "Downloads")}),
    };
    return layout;
}

// `count` windows in one recent section, titled "w1", "w2", ...
SwitcherLayout longLayout(int count) {
    // Row n, title "wn" and window(n) all share one number, while session->jump counts from zero:
    // jump(39) selects window(40).
    std::vector<SwitcherItem> items;
    for (int n = 1; n <= count; ++n)
        items.push_back(windowItem(n, "App " + std::to_string(n), "w" + std::to_string(n)));
    SwitcherLayout layout;
    layout.sections = {section(Lane::recent, "Recent", std::move(items))};
    return layout;
}

// Wraps the items in the results lane. The caption text given here is never expected on screen,
// since the body shows no captions for a search.
SwitcherLayout resultsOf(std::vector<SwitcherItem> items) {
    SwitcherLayout layout;
    layout.sections = {section(Lane::results, "Results", std::move(items))};
    return layout;
}

// Reads each row's item, not its drawn text, so an elided title still compares equal in full.
std::vector<std::string> titlesOf(const std::vector<ListRow*>& rows) {
    std::vector<std::string> titles;
    for (const auto* row : rows)
        titles.push_back(row->item().title);
    return titles;
}

// The fixture sets the list style in its constructor, after the members are built and before a
// test can call open(), so the session starts in that style.
struct ListBodyTest : ::testing::Test {
    ListBodyTest() {
        settings.update([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    }

    // Opens a sticky session over `layout` and shows the body in a window.
    void open(SwitcherLayout layout, double maxHeight = 700) {
        // The order matters: the layout and the height limit are in place before the session
        // opens, and the body is built over a model that already has a session to show.
        harness.normal = std::move(layout);
        model.setMaxSize(model.maxWidth(), maxHeight);
        harness.session->openSticky(switcherWith(1, std::nullopt));
        // Adding the body to the host's layout makes the host its parent and owner, so the
        // fixture's raw pointer needs no delete.
        body = new SwitcherListBody(model);
        host.layout()->addWidget(body);
        // The height of 10 is only a start. settle() replaces it with the host's size hint once
        // the body knows its content.
        host.resize(static_cast<int>(model.metrics().listWidth), 10);
        host.show();
        settle();
    }
    // The queued refresh, then the layout pass it asks for.
    void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
        // The size hint is read only after the events above have run, as it still describes the
        // old content before then. The last processEvents lets the new size reach the children.
        host.resize(static_cast<int>(model.metrics().listWidth), host.sizeHint().height());
        QApplication::processEvents();
    }
    // Its value is the content offset at the top of the viewport, so it can be compared directly
    // with rowRect(), which is in content coordinates.
    QScrollBar& bar() const { return *body->scrollArea()->verticalScrollBar(); }
    int viewportHeight() const { return body->scrollArea()->viewport()->height(); }
    std::string selectedTitle() const { return harness.selectedTitle(); }

    // Declaration order is load-bearing. The references below bind to parts of vm, so it must be
    // built first, and host comes after it so that the host, and the body it owns, are destroyed
    // while the model still exists.
    ViewModelHarness vm;
    SessionHarness& harness = vm.h;
    SettingsStore& settings = vm.settings;
    SwitcherViewModel& model = *vm.model;
    // The panel's surface behind the body, which draws no background of its own.
    Backdrop host{palem::Color::surfaceSecondary()};
    // Null until open() runs, so bar(), viewportHeight() and settled row lookups are valid only
    // after it.
    SwitcherListBody* body = nullptr;
};

TEST_F(ListBodyTest, ListsEveryItemUnderItsSectionsCaptionNumberingTheFirstNine) {
    // Twelve rows push the numbers past nine inside one section, and the thirteenth sits in the
    // next one. If numbering restarted for each section, row 13 would show 1 instead of nothing.
    SwitcherLayout layout = longLayout(12);
    // An empty section takes no caption; the second section continues the numbering.
    layout.sections.insert(layout.sections.begin(), section(Lane::pinned, "Pinned", {}));
    layout.sections.push_back(
        section(Lane::likelyNext, "Likely next", {windowItem(13, "Maps", "w13")}));
    open(layout);

    const auto captions = body->captions();
    // Three sections go in and two captions come out, because the pinned one has no items.
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0]->lane(), Lane::recent);
    EXPECT_EQ(captions[0]->text(), "Recent");
    EXPECT_EQ(captions[1]->lane(), Lane::likelyNext);
    EXPECT_EQ(captions[1]->text(), "Likely next");

    const auto rows = body->rows();
    ASSERT_EQ(rows.size(), 13u);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(rows[i]->item().title, "w" + std::to_string(i + 1));
        // Index 8 carries the number 9 and index 9 is the first without one.
        EXPECT_EQ(rows[i]->number(), i < 9 ? std::optional<int>(i + 1) : std::nullopt) << i;
    }
    // The caption of the second section sits between its rows and the first section's.
    EXPECT_GT(captions[1]->y(), body->rowRect(window(12)).bottom());
    EXPECT_LT(captions[1]->geometry().bottom(), body->rowRect(window(13)).top());
}

TEST_F(ListBodyTest, NumbersFollowTheSettingAndVanishWhileSearchingKeepingTheColumn) {
    open(mixedLayout());
    // A QPointer becomes null when its widget is deleted. Comparing it later with body->row() thus
    // proves that the same widget survived, where a raw pointer could match a new widget placed at
    // the same address.
    const QPointer<ListRow> row = body->row(window(1));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->number(), 1);
    // Taken while the number is still shown, to compare with the position once the number is gone.
    const double nameLeft = row->nameRect().left();

    settings.update([](FerrowSettings& s) { s.showNumberKeys = false; });
    settle();
    ASSERT_EQ(body->row(window(1)), row.get());
    EXPECT_EQ(row->number(), std::nullopt);

    settings.update([](FerrowSettings& s) { s.showNumberKeys = true; });
    // Results are keyed by the query text and must be in place before setQuery asks for them. The
    // result reuses window 1, so its row should be kept and not rebuilt.
    harness.results["d"] = resultsOf({windowItem(1, "Mail", "Drafts")});
    harness.session->setQuery("d");
    settle();
    ASSERT_EQ(body->row(window(1)), row.get());
    EXPECT_EQ(row->number(), std::nullopt);
    EXPECT_TRUE(body->captions().empty()) << "search results have no caption";
    EXPECT_EQ(row->nameRect().left(), nameLeft) << "the empty number column keeps its width";
}

// One row of the tag table. PrintTo makes a failure print the case's name in place of the raw
// bytes of the struct.
struct TagCase {
    const char* name;
    SwitcherItem item;
    std::optional<AppRef> fromApp;
    std::vector<TagLabel> tags;
    friend void PrintTo(const TagCase& row, std::ostream* out) { *out << row.name; }
};

// Returns a changed copy, so an item with a few extra flags can be written inline inside an
// initialiser list.
SwitcherItem with(SwitcherItem item, const std::function<void(SwitcherItem&)>& change) {
    change(item);
    return item;
}

class ListRowTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(ListRowTags, TabThenReasonThenBadges) {
    // The tags come from a static function of the item and the app switched from, so these cases
    // need no session, window or event loop.
    EXPECT_EQ(ListRow::tags(GetParam().item, GetParam().fromApp), GetParam().tags);
}

const AppRef mail{"com.example.mail", "Mail"};

// The expected order is tab, reason, pinned, minimised, hidden, place label. Only the reason tag
// has its last field set to true. Without a fromApp the wording falls back to "this app", while
// the hour reason names no app even though Mail is passed. The case names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Items, ListRowTags,
    ::testing::Values(
        TagCase{"Plain", windowItem(1, "Notes", "List"), mail, {}},
        TagCase{"TabReasonAndEveryBadge",
                with(tabItem(2, "Safari", "Inbox"),
                     [](SwitcherItem& i) {
                         i.reason = SuggestionReason::oftenNext;
                         i.isPinned = i.isMinimized = i.isAppHidden = true;
                         i.placeLabel = "Desktop 2";
                     }),
                mail,
                {{"Tab", "rectangle.stack", false},
                 {"Often after Mail", "sparkles", true},
                 {"Pinned", std::nullopt, false},
                 {"Minimised", std::nullopt, false},
                 {"Hidden", std::nullopt, false},
                 {"Desktop 2", std::nullopt, false}}},
        TagCase{"ReasonWithoutFromApp",
                with(windowItem(3, "Safari", "Inbox"),
                     [](SwitcherItem& i) { i.reason = SuggestionReason::usuallyNext; }),
                std::nullopt,
                {{"Usually after this app", "sparkles", true}}},
        TagCase{"ReasonOfTheHour",
                with(windowItem(4, "Safari", "Inbox"),
                     [](SwitcherItem& i) { i.reason = SuggestionReason::oftenAtThisHour; }),
                mail,
                {{"Often at this hour", "sparkles", true}}},
        TagCase{"HiddenAppsMinimisedWindow",
                with(windowItem(5, "Notes", "List"),
                     [](SwitcherItem& i) { i.isMinimized = i.isAppHidden = true; }),
                mail,
                {{"Minimised", std::nullopt, false}, {"Hidden", std::nullopt, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListBodyTest, ReasonTagNamesTheLayoutsFromApp) {
    SwitcherLayout layout = mixedLayout();
    layout.fromApp.reset();
    open(layout);
    // Building the layout a second time gives an equal target, since its items are made from fixed
    // numbers.
    const QPointer<ListRow> row = body->row(mixedLayout().sections[1].items[0].target);
    ASSERT_NE(row, nullptr);
    // The tab has the tags Tab, reason and Pinned, which puts the reason at index 1.
    ASSERT_EQ(row->tags().size(), 3u);
    EXPECT_EQ(row->tags()[1].text, "Usually after this app");

    layout.fromApp = AppRef{"com.example.mail", "Mail"};
    // The items are the same as before and only the layout's fromApp differs. A row that refreshed
    // only when its own item changed would keep the old wording.
    harness.normal = layout;
    harness.session->rebuildLayout();
    settle();
    ASSERT_EQ(body->row(mixedLayout().sections[1].items[0].target), row.get());
    EXPECT_EQ(row->tags()[1].text, "Usually after Mail");
}

struct SizeCase {
    SwitcherSize size;
    int rowHeight;
    friend void PrintTo(const SizeCase& row, std::ostream* out) { *out << rawValue(row.size); }
};

class ListBodySizes : public ListBodyTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ListBodySizes, RowsAreExactlyTheRowHeightAndOnePointApart) {
    // Set before open(), so the very first layout already uses the size under test.
    settings.update([](FerrowSettings& s) { s.size = GetParam().size; });
    open(longLayout(4));
    const auto rows = body->rows();
    ASSERT_EQ(rows.size(), 4u);
    // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to get the
    // edge below it.
    const int captionBottom = body->captions().at(0)->geometry().bottom() + 1;
    // Positions are read from the row's parent, the interaction wrapper, because the row's own y
    // is relative to that wrapper.
    EXPECT_EQ(rows[0]->parentWidget()->y(), captionBottom + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->height(), GetParam().rowHeight);
        if (i > 0) {
            // Two are added for the inclusive bottom and the one-point gap. At medium size a
            // wrapper at y ends at y + 33 and the next starts at y + 35.
            EXPECT_EQ(rows[i]->parentWidget()->y(),
                      rows[i - 1]->parentWidget()->geometry().bottom() + 2);
        }
    }
    // A short list is as tall as its content: padding, caption, rows, spacing.
    EXPECT_EQ(body->height(), rows.back()->parentWidget()->geometry().bottom() + 1 + 6);
}

TEST_P(ListBodySizes, Screenshots) {
    settings.update([](FerrowSettings& s) { s.size = GetParam().size; });
    open(mixedLayout());
    // Moves the selection off the first row onto the suggested tab, so the picture shows a
    // selected row that also has tags.
    harness.session->move(1);
    settle();
    EXPECT_TRUE(saveLightAndDark(host, QStringLiteral("ListBody"),
                                 QString::fromUtf8(rawValue(GetParam().size))));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListBodySizes,
                         ::testing::Values(SizeCase{SwitcherSize::small, 30},
                                           SizeCase{SwitcherSize::medium, 34},
                                           SizeCase{SwitcherSize::large, 40}),
                         [](const auto& info) { return std::string(rawValue(info.param.size)); });

TEST_F(ListBodyTest, SearchScreenshots) {
    // Mixes a kept window, a new window and a tab, so the picture covers a search list with and
    // without tags.
    harness.results["no"] = resultsOf({with(windowItem(3, "Notes", "Shopping list"),
                                            [](SwitcherItem& i) { i.isMinimized = true; }),
                                       windowItem(6, "Nova", "notes.md — project"),
                                       tabItem(7, "Safari", "Notebook — Example")});
    open(mixedLayout());
    harness.session->setQuery("no");
    settle();
    ASSERT_EQ(
        titlesOf(body->rows()),
        (std::vector<std::string>{"Shopping list", "notes.md — project", "Notebook — Example"}));
    EXPECT_TRUE(saveLightAndDark(host, QStringLiteral("ListBody"), QStringLiteral("search")));
}

TEST_F(ListBodyTest, ALongListStopsAtThePanelsHeightLimitAndFollowsIt) {
    // The list gets the model's maximum height less 74, so 374 leaves it 300. The other height
    // tests use the same sum.
    open(longLayout(40), 74 + 300);
    EXPECT_EQ(body->height(), 300);
    // The range covers exactly the content that doesn't fit, so the last position shows the end of
    // the list with no blank space after it.
    EXPECT_EQ(bar().maximum(), body->contentHeight() - viewportHeight());

    // The panel moved to a taller display.
    model.setMaxSize(model.maxWidth(), 74 + 400);
    settle();
    EXPECT_EQ(body->height(), 400);
    // Taller than the whole list: it takes only its content's height and stops scrolling.
    model.setMaxSize(model.maxWidth(), 74 + 5000);
    settle();
    EXPECT_EQ(body->height(), body->contentHeight());
    EXPECT_EQ(bar().maximum(), 0);
}

TEST_F(ListBodyTest, FollowsTheSelectionWithTheLeastScrolling) {
    // Forty rows at 35 points each, gap included, come to about 1400, far more than the 300
    // available, so the selection must leave the viewport on the way down.
    open(longLayout(40), 74 + 300);
    ASSERT_EQ(body->height(), 300);
    ASSERT_GT(bar().maximum(), 0);
    EXPECT_EQ(bar().value(), 0);

    // Down until the selection leaves the bottom: the list then moves just enough to show it.
    for (int n = 1; n < 15; ++n) {
        harness.session->move(1);
        settle();
        const QRect selected = body->rowRect(window(n + 1));
        ASSERT_GE(selected.top(), bar().value()) << n;
        ASSERT_LE(selected.bottom() + 1, bar().value() + viewportHeight()) << n;
        // The row's bottom in content coordinates decides the case. If it fits in the unscrolled
        // viewport the list must not have moved at all, otherwise the row must sit flush with the
        // bottom edge, which is the smallest scroll that shows it whole.
        if (selected.bottom() + 1 > viewportHeight())
            ASSERT_EQ(selected.bottom() + 1, bar().value() + viewportHeight()) << n;
        else
            ASSERT_EQ(bar().value(), 0) << n;
    }
    // Wrapping to the first row scrolls back up to it, no further.
    harness.session->jump(39);
    settle();
    EXPECT_EQ(bar().value(), body->rowRect(window(40)).bottom() + 1 - viewportHeight());
    // Moving on from the last of the forty rows wraps to window 1.
    harness.session->move(1);
    settle();
    // The offset is the row's top and not 0, so the padding and caption above the first row stay
    // out of view.
    EXPECT_EQ(bar().value(), body->rowRect(window(1)).top());
    ASSERT_NE(body->row(window(1)), nullptr);
}

TEST_F(ListBodyTest, KeepsRowWidgetsAcrossSelectionChangesAndQueries) {
    SwitcherLayout layout = mixedLayout();
    // Two of these results are items from the open layout with the same targets, and one is new.
    // That lets the test tell kept rows from made ones within a single refresh.
    harness.results["s"] = resultsOf(
        {layout.sections[2].items[0], layout.sections[1].items[0], windowItem(9, "Sky", "s")});
    harness.results["sh"] = resultsOf({layout.sections[2].items[0]});
    open(layout);
    const QPointer<ListRow> notes = body->row(window(3));
    const QPointer<ListRow> safari = body->row(layout.sections[1].items[0].target);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(safari, nullptr);
    ASSERT_FALSE(notes->isSelected());

    harness.session->move(2);
    settle();
    EXPECT_EQ(selectedTitle(), "Shopping list");
    ASSERT_EQ(body->row(window(3)), notes.get());
    EXPECT_TRUE(notes->isSelected());
    // The selected state is held by both the row and its wrapper, so both have to be updated.
    EXPECT_TRUE(body->item(window(3))->isSelected());

    harness.session->setQuery("s");
    settle();
    ASSERT_EQ(body->row(window(3)), notes.get());
    ASSERT_EQ(body->row(layout.sections[1].items[0].target), safari.get());
    EXPECT_EQ(titlesOf(body->rows()),
              (std::vector<std::string>{"Shopping list", "Inbox — Example Mail", "s"}));
    // With no caption the first row starts right after the top padding of 6.
    EXPECT_EQ(notes->parentWidget()->y(), 6) << "moved up to the top, no caption above";

    harness.session->setQuery("sh");
    settle();
    ASSERT_EQ(body->row(window(3)), notes.get());
    // A lookup must fail once the item has left the list, even if its widget is still around to be
    // reused.
    EXPECT_EQ(body->row(layout.sections[1].items[0].target), nullptr);
    EXPECT_EQ(body->rows().size(), 1u);
}

TEST_F(ListBodyTest, UpdatesAKeptRowWhenItsItemChanges) {
    SwitcherLayout layout = mixedLayout();
    open(layout);
    const QPointer<ListRow> row = body->row(window(5));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->tags().empty());

    // This is window 5. Its target stays the same while title and tags change, so the row must be
    // updated in place.
    layout.sections[2].items[2].title = "Documents";
    layout.sections[2].items[2].isPinned = true;
    harness.normal = layout;
    harness.session->rebuildLayout();
    settle();
    ASSERT_EQ(body->row(window(5)), row.get());
    EXPECT_EQ(row->shownTitle(), "Documents");
    EXPECT_EQ(row->tags(), (std::vector<TagLabel>{{"Pinned", std::nullopt, false}}));
    // The accessible name belongs to the wrapper and has to follow the item separately from the
    // drawn title.
    EXPECT_NE(body->item(window(5))->accessibleName().indexOf("Documents"), -1);
}

TEST_F(ListBodyTest, AKeptRowElidesItsTitleAgainWhenItsWidthChanges) {
    SwitcherLayout layout;
    layout.sections = {section(Lane::recent, "Recent",
                               {windowItem(1, "Mail", "A rather long title for a narrow row")})};
    open(layout);
    ListRow* row = body->row(window(1));
    ASSERT_NE(row, nullptr);
    const int wide = row->width();
    ASSERT_EQ(row->shownTitle(), "A rather long title for a narrow row");
    // The row is resized directly with no settle() afterwards, since a layout pass could set the
    // width back before the title is read.
    row->resize(220, row->height());
    EXPECT_TRUE(row->shownTitle().endsWith(QStringLiteral("…"))) << row->shownTitle();
    row->resize(wide, row->height());
    EXPECT_EQ(row->shownTitle(), "A rather long title for a narrow row");
}

TEST_F(ListBodyTest, RowsOfItemsThatLeftServeTheNewOnesWhole) {
    harness.results["no"] = resultsOf(
        {windowItem(6, "Nova", "notes.md"),
         with(tabItem(7, "Safari", "Notebook"), [](SwitcherItem& i) { i.isPinned = true; })});
    open(mixedLayout());
    // None of the five items shown so far is among the results, so the rows now on screen must
    // carry nothing over from them: text, tags, number, icon, selection or accessible name.
    harness.session->setQuery("no");
    settle();
    ASSERT_EQ(titlesOf(body->rows()), (std::vector<std::string>{"notes.md", "Notebook"}));
    const auto notebook = harness.results["no"].sections[0].items[1];
    ListRow* row = body->row(notebook.target);
    SwitcherItemInteraction* wrapper = body->item(notebook.target);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(wrapper->content(), row);
    EXPECT_EQ(row->shownName(), "Safari");
    EXPECT_EQ(row->shownTitle(), "Notebook");
    EXPECT_EQ(row->tags(), (std::vector<TagLabel>{{"Tab", "rectangle.stack", false},
                                                  {"Pinned", std::nullopt, false}}));
    EXPECT_EQ(row->number(), std::nullopt);
    // The second result isn't the selected one, so a selected look here could only be left over
    // from an earlier item.
    EXPECT_FALSE(row->isSelected());
    EXPECT_EQ(row->icon()->app(), notebook.app);
    EXPECT_EQ(wrapper->accessibleName(), "Safari, Notebook, tab, pinned");
    EXPECT_TRUE(wrapper->isVisible());

    // Clicking checks that the wrapper acts on the new item too, and doesn't only display it. The
    // journal is searched as a whole because other entries may surround this one.
    QTest::mouseClick(wrapper, Qt::LeftButton, {}, wrapper->rect().center());
    EXPECT_NE(std::find(harness.journal.begin(), harness.journal.end(), "switchTo:Notebook"),
              harness.journal.end());
}

// The target is the same in both sections, so it can't serve as a unique key for rows. Each
// listing needs its own widget at its own place, and a lookup by target returns the first.
TEST_F(ListBodyTest, AnItemListedInTwoSectionsGetsARowInEach) {
    SwitcherLayout layout;
    layout.sections = {
        section(Lane::pinned, "Pinned", {windowItem(1, "Mail", "Drafts")}),
        section(Lane::recent, "Recent",
                {windowItem(1, "Mail", "Drafts"), windowItem(2, "Files", "Downloads")}),
    };
    open(layout);
    const auto rows = body->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_LT(rows[0]->parentWidget()->geometry().bottom(), rows[1]->parentWidget()->y());
    EXPECT_TRUE(rows[0]->isVisibleTo(&host));
    EXPECT_TRUE(rows[1]->isVisibleTo(&host));
    EXPECT_EQ(body->row(window(1)), rows[0]);
}

TEST_F(ListBodyTest, ClickChoosesThroughTheSession) {
    open(mixedLayout());
    SwitcherItemInteraction* notes = body->item(window(3));
    ASSERT_NE(notes, nullptr);
    QTest::mouseClick(notes, Qt::LeftButton, {}, notes->rect().center());
    // The choice both ends the session and asks for the switch, so the state and the journal are
    // checked together.
    EXPECT_EQ(harness.state(), SwitchSession::State::idle);
    EXPECT_NE(std::find(harness.journal.begin(), harness.journal.end(), "switchTo:Shopping list"),
              harness.journal.end());
}

TEST_F(ListBodyTest, HoverSelectsOnlyAfterThePointerHasMoved) {
    open(mixedLayout());
    SwitcherItemInteraction* files = body->item(window(5));
    ASSERT_NE(files, nullptr);
    const QPoint local = files->rect().center();
    const QPoint global = files->mapToGlobal(local);
    // Records the centre of the "Downloads" row as the place where the pointer was when the panel
    // appeared, which makes the moves below count from there.
    model.setPointerAtShow(SwitcherViewModel::Point{double(global.x()), double(global.y())});

    // This move shifts the pointer by 3 on each axis and must leave the selection alone. The next
    // one is 4 below the starting point and must select.
    QTest::mouseMove(files, local + QPoint(3, -3));
    EXPECT_EQ(selectedTitle(), "Drafts") << "a pointer that rests where the panel appeared";
    QTest::mouseMove(files, local + QPoint(0, 4));
    EXPECT_EQ(selectedTitle(), "Downloads");
    // The session's selection changes at once, but the row shows it only after the queued refresh.
    settle();
    EXPECT_TRUE(body->row(window(5))->isSelected());
}

TEST_F(ListBodyTest, RowsScrolledUnderARestingPointerLeaveTheSelectionToTheKeys) {
    open(longLayout(40), 74 + 300);
    // A starting point well outside the list makes the first move over a row count as real
    // movement.
    model.setPointerAtShow(SwitcherViewModel::Point{-100, -100});
    SwitcherItemInteraction* third = body->item(window(3));
    QTest::mouseMove(third, third->rect().center());
    ASSERT_EQ(selectedTitle(), "w3");
    // The 21 steps scroll the list, so new rows keep passing under the still pointer. If their
    // arrival counted as hover, the selection would jump back to the pointer and the title would
    // stop matching n.
    for (int n = 4; n <= 24; ++n) {
        harness.session->move(1);
        settle();
        ASSERT_EQ(selectedTitle(), "w" + std::to_string(n))
            << "after scrolling by " << bar().value();
    }
    // Moving the pointer again does select the row now under it.
    ListRow* under = nullptr;
    // Which row ends up under the pointer depends on the scroll offset, so it is found by asking
    // the wrappers and not worked out from a number.
    for (ListRow* row : body->rows())
        if (row->parentWidget()->underMouse())
            under = row;
    ASSERT_NE(under, nullptr);
    QTest::mouseMove(under->parentWidget(), under->rect().center() + QPoint(5, 0));
    EXPECT_EQ(selectedTitle(), under->item().title);
}

TEST_F(ListBodyTest, AThousandItemsMakeRowsOnlyNearTheVisiblePart) {
    open(longLayout(1000));
    // The default limit of 700 less 74 leaves 626 for the list.
    const int limit = 700 - 74;
    ASSERT_EQ(body->height(), limit);
    // The sum is top padding, caption, gap, a thousand rows of 34, the 999 gaps between them and
    // bottom padding. The height must be right although most rows have no widget.
    EXPECT_EQ(body->contentHeight(),
              6 + body->captions().at(0)->height() + 1 + 1000 * 34 + 999 + 6);
    const auto rows = body->rows();
    // A row and its gap take 35, so 626 / 35 gives 17, plus one for a row that is partly visible:
    // 18. The upper bound of 72 leaves room for rows kept ready outside the view, yet fails if
    // rows are made for the whole list.
    const std::size_t visible = static_cast<std::size_t>(limit / 35 + 1);
    EXPECT_GE(rows.size(), visible);
    EXPECT_LT(rows.size(), 4 * visible);

    // Selecting the last item scrolls to the end, where its row now exists.
    harness.session->jump(999);
    settle();
    // The last row is flush with the bottom edge, which is 6 short of the bar's maximum because
    // the bottom padding stays below the view.
    EXPECT_EQ(bar().value(), body->rowRect(window(1000)).bottom() + 1 - viewportHeight());
    ASSERT_NE(body->row(window(1000)), nullptr);
    EXPECT_EQ(body->row(window(1)), nullptr);
    EXPECT_LT(body->rows().size(), 4 * visible);

    // Scrolling by hand makes the rows that come into view.
    bar().setValue(bar().maximum() / 2);
    const QRect middle = body->rowRect(window(500));
    // No events are processed between this and the lookup, so the row must be made while the bar's
    // value changes and not in a later refresh.
    bar().setValue(middle.top());
    ASSERT_NE(body->row(window(500)), nullptr);
    // Made over from rows that scrolled away: every part speaks for the new item.
    SwitcherItemInteraction* wrapper = body->item(window(500));
    EXPECT_EQ(body->row(window(500))->shownTitle(), "w500");
    EXPECT_EQ(wrapper->item().target, window(500));
    EXPECT_EQ(wrapper->accessibleName(), "App 500, w500");
    EXPECT_EQ(wrapper->geometry(), body->rowRect(window(500)));
    EXPECT_LT(body->rows().size(), 4 * visible);
}

// The name serves as the test's suffix and as part of the screenshot's file name.
struct TextCase {
    const char* name;
    std::string app;
    std::string title;
    // The title as drawn when it fits, else empty: it must then end in an ellipsis.
    std::string shownTitle;
    friend void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }
};

class ListRowText : public ListBodyTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ListRowText, OneLinePlainTextWithTheTitleGivingWayFirst) {
    auto item = windowItem(1, GetParam().app, GetParam().title);
    // The reason and the pin give the row two tags, "Often after Mail" and "Pinned", which the
    // title has to leave room for.
    item.reason = SuggestionReason::oftenNext;
    item.isPinned = true;
    SwitcherLayout layout;
    layout.fromApp = mail;
    layout.sections = {section(Lane::recent, "Recent", {item, windowItem(2, "Mail", "Drafts")})};
    open(layout);
    ListRow* row = body->row(window(1));
    ASSERT_NE(row, nullptr);

    const QString shown = row->shownTitle();
    EXPECT_EQ(shown.indexOf('\n'), -1);
    if (GetParam().shownTitle.empty())
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown;
    else
        EXPECT_EQ(shown, QString::fromStdString(GetParam().shownTitle));
    EXPECT_EQ(row->shownName(), QString::fromStdString(GetParam().app)) << "never truncated";
    // The tags keep their ideal width, after the title, inside the row.
    ASSERT_EQ(row->tagRects().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(row->tagRects()[i].width(), row->tags()[i].size().width());
    EXPECT_LE(row->titleRect().right(), row->tagRects()[0].left());
    // Keeps the last tag at least 10 points clear of the row's right edge.
    EXPECT_LE(row->tagRects()[1].right(), row->width() - 10);
    // The height stays at the default row's 34 even for a title with line breaks.
    EXPECT_EQ(row->height(), 34);

    // Fixes the appearance so the picture doesn't depend on the desktop's setting.
    palem::Appearance::force(host, AppearanceKind::light);
    EXPECT_FALSE(saveScreenshot(host, QString("ListBody-text-") + GetParam().name).isEmpty());
}

// Only the long title expects an ellipsis. Line breaks turn into single spaces, with \r\n counting
// as one break, and markup is drawn letter by letter as typed.
INSTANTIATE_TEST_SUITE_P(
    Titles, ListRowText,
    ::testing::Values(
        TextCase{"Long", "Safari",
                 "A very long window title that goes on and on about nothing much at all, "
                 "well past the width of any list row the panel could ever have",
                 ""},
        TextCase{"RightToLeft", "דפדפן", "שלום עולם — מסמך חדש", "שלום עולם — מסמך חדש"},
        TextCase{"MultiLine", "Notes", "first line\nsecond line\r\nthird",
                 "first line second line third"},
        TextCase{"Markup", "Mail", "<b>bold</b> &amp; <i>not</i>", "<b>bold</b> &amp; <i>not</i>"},
        TextCase{"EmptyAppName", "", "Untitled", "Untitled"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListBodyTest, OutsizedNamesShareTheRowInsteadOfPushingTagsOut) {
    // Three hundred wide letters exceed the row on their own, so here the app name does get an
    // ellipsis, unlike in the cases above.
    auto item = windowItem(1, std::string(300, 'W'), "Title");
    item.reason = SuggestionReason::oftenNext;
    SwitcherLayout layout;
    // The app name is also part of the reason tag's text, so name and tag both want more than the
    // whole row.
    layout.fromApp = AppRef{"com.example.long", std::string(300, 'M')};
    layout.sections = {section(Lane::recent, "Recent", {item})};
    open(layout);
    ListRow* row = body->row(window(1));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->shownName().endsWith(QStringLiteral("…")));
    ASSERT_EQ(row->tagRects().size(), 1u);
    EXPECT_GE(row->tagRects()[0].left(), row->nameRect().right());
    EXPECT_LE(row->tagRects()[0].right(), row->width() - 10);
    // The tag must keep a useful share of the row, more than a quarter, and not be squeezed to
    // nothing by the name.
    EXPECT_GT(row->tagRects()[0].width(), row->width() / 4);
}

} // namespace
