/*
 * Checks the body of the switcher, which shows items as lanes side by side when they fit and as a
 * scrolling grid when they do not. Tests put a layout into the harness, open a session, build the
 * body on its model and then compare tile positions, tile identity, paint counts and scroll
 * values. Changes to the session reach the body through a refresh queued for the next event loop
 * turn, so most tests call settle before they look. Later tests cover the selection line, the lane
 * captions and pictures of the whole body.
 */
#include "Engine/Session/SwitchSession.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Tests/Views/Switcher/TileSamples.h"
#include "Views/Switcher/IconTile.h"
#include "Views/Switcher/LaneCaption.h"
#include "Views/Switcher/PreviewTile.h"
#include "Views/Switcher/SwitcherItemInteraction.h"
#include "Views/Switcher/SwitcherLanesBody.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gmock/gmock.h>

namespace ferrow::testing {
namespace {

// The paint events each watched widget receives.
struct PaintCounter : QObject {
    std::map<QObject*, int> paints;
    // Returning false lets the event go on to the widget, so counting does not alter the painting.
    // A widget seen for the first time starts at 0.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

// The body is declared after the harness whose model it reads, so it is destroyed first.
class LanesBodyTest : public ::testing::Test {
protected:
    ViewModelHarness vm;
    std::unique_ptr<SwitcherLanesBody> body;

    // The layout and the largest size are set before the session shows, and the body is built
    // after it, so the body starts from a complete state. Giving it its own size hint and running
    // the loop once settles the geometry the tests measure. Settings such as style and size must
    // be changed before this call.
    void open(SwitcherLayout layout = decoratedLayout(), double maxWidth = 1200,
              double maxHeight = 700) {
        vm.h.normal = std::move(layout);
        vm.model->setMaxSize(maxWidth, maxHeight);
        vm.show();
        ASSERT_EQ(vm.h.state(), SwitchSession::State::showing);
        vm.h.journal.clear();
        body = std::make_unique<SwitcherLanesBody>(*vm.model);
        body->resize(body->sizeHint());
        body->show();
        QCoreApplication::processEvents();
    }
    // Lets the queued refresh run.
    void settle() { QCoreApplication::processEvents(); }

    // The index counts through the lanes in layout order. With lanes of 1, 2 and 4 tiles, 0 is the
    // pinned item, 1 and 2 are the likely next ones and 3 to 6 the recent ones. It refers to the
    // current layout, so the same index can mean another item after a rebuild.
    SwitcherItem item(int index) const { return vm.h.session->layout().items().at(index); }
    SwitcherTarget target(int index) const { return item(index).target; }
    // A tile's rectangle in the body's coordinates.
    QRect placed(const SwitcherTarget& target) const {
        // A target without a built tile gives an empty rectangle.
        SwitcherItemInteraction* tile = body->tile(target);
        if (!tile)
            return {};
        return QRect(tile->mapTo(body.get(), QPoint(0, 0)), tile->size());
    }
    // Hidden captions are left out and the rest sorted by position, so an index into the result is
    // the place of the lane on screen.
    std::vector<LaneCaption*> captions() const {
        auto found = descendants<LaneCaption>(*body);
        std::vector<LaneCaption*> visible;
        for (auto* caption : found)
            if (caption->isVisibleTo(body.get()))
                visible.push_back(caption);
        std::sort(visible.begin(), visible.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return visible;
    }
};

TEST_F(LanesBodyTest, EmptySectionsGetNoLaneAndNoSeparator) {
    SwitcherLayout layout = decoratedLayout();
    // The two insertions put an empty lane at the very start and another between the pinned and
    // the likely next lane: previous, pinned, tabs, likely next, recent. Either could wrongly
    // leave a caption, a gap or a separator behind.
    layout.sections.insert(layout.sections.begin(), LaneSection{Lane::previous, "Previous", {}});
    layout.sections.insert(layout.sections.begin() + 2, LaneSection{Lane::tabs, "Tabs", {}});
    open(layout);
    ASSERT_TRUE(body->showsLanes());
    const auto shown = captions();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->lane(), Lane::pinned);
    EXPECT_EQ(shown[1]->lane(), Lane::likelyNext);
    EXPECT_EQ(shown[2]->lane(), Lane::recent);
    // Row padding 4 and lane padding 6, with no separator before the first lane.
    EXPECT_EQ(placed(target(0)).left() - shown[0]->parentWidget()->mapTo(body.get(), QPoint()).x(),
              10);
    // Between lanes: the last tile, lane padding 6 twice and the half-point separator.
    const QRect pinned = placed(target(0));
    const QRect firstSuggested = placed(target(1));
    // QRect::right() is left + width - 1, so the free space between two rectangles is the
    // difference of the edges minus 1. The half-point separator counts as one whole pixel here,
    // which makes the gap 13. An empty lane that still took room would widen it.
    EXPECT_EQ(firstSuggested.left() - pinned.right() - 1, 6 + 6 + 1);
}

TEST_F(LanesBodyTest, TilesOfALaneSitSideBySideUnderTheCaption) {
    open();
    // Tiles 3 and 4 are the first two of the recent lane, whose caption is the third one shown.
    const QRect first = placed(target(3));
    const QRect second = placed(target(4));
    EXPECT_EQ(second.left() - first.right() - 1, 2);
    EXPECT_EQ(second.top(), first.top());
    // Row padding 10, caption 18, spacing 4.
    EXPECT_EQ(first.top() - captions()[2]->parentWidget()->mapTo(body.get(), QPoint()).y(),
              10 + 18 + 4);
}

// A panel exactly as wide as the lanes need must show the last lane whole: the separators
// between lanes take room too.
TEST_F(LanesBodyTest, PanelAsWideAsTheLanesShowsTheLastLaneWhole) {
    SwitcherLayout layout;
    // Three lanes of one tile each give two separators, so their share of the width matters as
    // much as it can for three items.
    for (int lane = 0; lane < 3; ++lane)
        layout.sections.push_back(
            {static_cast<Lane>(lane + 2),
             "Lane",
             {tileItem(WindowTarget{static_cast<WindowNumber>(lane + 1)}, Lane::recent,
                       {"com.example.a", "A"}, "w" + std::to_string(lane))}});
    // The width the metrics claim is enough. It is rounded up and then used both as the model's
    // limit and as the body's fixed width, so there is no slack to hide a wrong sum.
    const double needed = SwitcherMetrics::forSize(SwitcherSize::medium)
                              .lanesWidth(layout.sections, SwitcherStyle::previews);
    open(layout, std::ceil(needed));
    body->setFixedWidth(static_cast<int>(std::ceil(needed)));
    settle();
    ASSERT_TRUE(body->showsLanes());
    // The medium metrics must still be in use. Had the body gone over to small tiles, the last
    // lane would fit for the wrong reason.
    ASSERT_EQ(vm.model->metrics(), SwitcherMetrics::forSize(SwitcherSize::medium));
    const QRect last = placed(target(2));
    // The lane's padding 6 and the row's 4 after the last tile stay inside the panel.
    EXPECT_LE(last.right() + 1 + 6 + 4, body->width());
    // The row's 4 and the lane's 6 also lie before the first tile, so it may not start left of 10.
    EXPECT_GE(placed(target(0)).left(), 10);
}

// size is what the settings ask for; tileWidth is what the first tile really gets, which is
// smaller when the body had to fall back.
struct FitRow {
    std::string name;
    SwitcherSize size;
    SwitcherStyle style;
    double maxWidth;
    bool lanes;
    int tileWidth;
};

class LanesOrGrid : public LanesBodyTest, public ::testing::WithParamInterface<FitRow> {};

// The order of choice is lanes in the chosen size, lanes in the small size, then a grid of small
// tiles. Seven large previews of 188 take 1316 and fit in 1400 but not in 1100. Seven small ones
// of 136 take 952, which fits in 1100 but not in 600, so that case becomes a grid. Gaps and
// padding come on top of these sums.
TEST_P(LanesOrGrid, FallsBackToSmallTilesThenToAGrid) {
    vm.change([&](FerrowSettings& s) {
        s.size = GetParam().size;
        s.style = GetParam().style;
    });
    open(decoratedLayout(), GetParam().maxWidth);
    EXPECT_EQ(body->showsLanes(), GetParam().lanes);
    EXPECT_EQ(body->gridScrollArea()->isVisibleTo(body.get()), !GetParam().lanes);
    ASSERT_NE(body->tile(target(0)), nullptr);
    EXPECT_EQ(body->tile(target(0))->width(), GetParam().tileWidth);
    // The rest measures the grid and has no meaning for lanes.
    if (GetParam().lanes)
        return;
    const SwitcherMetrics& small = SwitcherMetrics::forSize(SwitcherSize::small);
    EXPECT_EQ(body->gridScrollArea()->width(),
              std::ceil(small.gridWidth(GetParam().style, GetParam().maxWidth)));
    // Whole columns from the metrics: the next row starts under the first tile.
    const int columns = small.columns(GetParam().style, GetParam().maxWidth);
    const QRect first = placed(target(0));
    // Tile number `columns` is the first of the second row. The layout has 7 items, so this needs
    // a grid of at most 6 columns; with more there would be no such item.
    const QRect belowFirst = placed(target(columns));
    const QRect lastOfRow = placed(target(columns - 1));
    EXPECT_EQ(first.left() - body->gridScrollArea()->mapTo(body.get(), QPoint()).x(), 10);
    EXPECT_EQ(belowFirst.left(), first.left());
    // Rows as tall as the tallest tile, which is one with a reason.
    const int rowHeight = GetParam().style == SwitcherStyle::icons
                              ? IconTile::sizeFor(small).height()
                              : PreviewTile::sizeFor(small, true).height();
    EXPECT_EQ(belowFirst.top(), first.top() + rowHeight + 2);
    EXPECT_EQ(lastOfRow.top(), first.top());
    // One step is the tile and the gap of 2. For previews 136 wide that is 138, so a fourth column
    // would start 414 to the right of the first.
    EXPECT_EQ(lastOfRow.left(), first.left() + (columns - 1) * (GetParam().tileWidth + 2));
}

// The decorated layout's lanes: 1, 2 and 4 tiles.
INSTANTIATE_TEST_SUITE_P(, LanesOrGrid,
                         ::testing::Values(FitRow{"LargeFits", SwitcherSize::large,
                                                  SwitcherStyle::previews, 1400, true, 188},
                                           FitRow{"SmallWhenLargeDoesNot", SwitcherSize::large,
                                                  SwitcherStyle::previews, 1100, true, 136},
                                           FitRow{"GridWhenSmallDoesNot", SwitcherSize::large,
                                                  SwitcherStyle::previews, 600, false, 136},
                                           FitRow{"IconsFit", SwitcherSize::medium,
                                                  SwitcherStyle::icons, 700, true, 78},
                                           FitRow{"IconsGrid", SwitcherSize::medium,
                                                  SwitcherStyle::icons, 300, false, 64}),
                         [](const auto& info) { return info.param.name; });

// Windows are numbered from first to first + count - 1, so item i is window first + i. Two calls
// with ranges that do not overlap give sessions with no window in common. The apps repeat after
// seven windows.
SwitcherLayout manyItems(int count, int first = 1) {
    SwitcherLayout layout;
    LaneSection recent{Lane::recent, "Recent", {}};
    for (int n = first; n < first + count; ++n)
        recent.items.push_back(tileItem(WindowTarget{static_cast<WindowNumber>(n)}, Lane::recent,
                                        {"com.example.app" + std::to_string(n % 7), "App"},
                                        "Window " + std::to_string(n)));
    layout.sections.push_back(std::move(recent));
    return layout;
}

TEST_F(LanesBodyTest, ThousandItemGridScrollsBuildsOnlyWhatIsInViewAndFollowsTheSelection) {
    open(manyItems(1000), 800, 600);
    ASSERT_FALSE(body->showsLanes());
    QScrollArea* scroll = body->gridScrollArea();
    // Of the largest height of 600, 38 and 36 are kept free, which leaves 526 for the grid.
    EXPECT_EQ(scroll->height(), 600 - 38 - 36);
    const auto built = descendants<SwitcherItemInteraction>(*body).size();
    EXPECT_GT(built, 0);
    // The bound is loose on purpose of the check: it tells tiles built for the view and its
    // surroundings from tiles built for all 1000 items.
    EXPECT_LT(built, 100);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);

    // The keyboard moves the selection below the visible part: just enough scrolling to show it.
    vm.h.session->hover(target(999));
    settle();
    const int value = scroll->verticalScrollBar()->value();
    ASSERT_NE(body->tile(target(999)), nullptr);
    // geometry() is relative to the tile's parent, the scrolled content, so it can be compared
    // with the scroll value directly. The tile's lower edge must meet the lower edge of the view,
    // which is the scroll value plus the view's height.
    const QRect last = body->tile(target(999))->geometry();
    EXPECT_EQ(last.bottom() + 1, value + scroll->height());
    // The first item is now far out of view and no longer has a tile in the grid.
    EXPECT_EQ(body->tile(target(0)), nullptr);

    // Back up to the top: the tile's top edge meets the view's.
    vm.h.session->hover(target(0));
    settle();
    // The first tile starts at 10, below the grid's padding. Scrolling up stops as soon as its top
    // edge is in view, so the value ends at 10 and not at 0.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 10);
}

// A later showing of the same windows finds their tiles made, even after a session of other
// windows: nothing is built again for them.
TEST_F(LanesBodyTest, TilesAreKeptForLaterSessions) {
    open(manyItems(1000), 800, 600);
    // A QPointer turns null when its object is deleted. That tells a kept tile from a new one that
    // happens to get the same address.
    std::vector<QPointer<SwitcherItemInteraction>> shown;
    for (int i = 0; i < 20; ++i)
        shown.emplace_back(body->tile(target(i)));
    // A copy, because normal is overwritten in the loop and the first layout has to come back in
    // the second round.
    const SwitcherLayout first = vm.h.normal;
    // The first round shows windows 5000 to 5999, which share none with 1 to 1000; the second
    // shows the original windows again.
    for (const SwitcherLayout& next : {manyItems(1000, 5000), first}) {
        // The session ends and the body handles that before the next layout is put in place, so
        // each round is a session of its own.
        vm.h.session->cancel();
        settle();
        vm.h.normal = next;
        vm.show();
        settle();
    }
    for (int i = 0; i < 20; ++i) {
        ASSERT_FALSE(shown[i].isNull()) << i;
        EXPECT_EQ(body->tile(target(i)), shown[i].data()) << i;
        EXPECT_TRUE(shown[i]->isVisibleTo(body.get())) << i;
    }
}

// Kept tiles keep their scaled pictures only while those weigh no more than the pictures of the
// tiles in view (hundreds of kept copies would hold as much as the store): after a session of as
// many windows the first session's tiles still have theirs, after one with none in the grid they
// have none, and shown again they scale the store's picture once more.
TEST_F(LanesBodyTest, KeptTilesKeepTheirPicturesOnlyForAScreenful) {
    open(manyItems(1000), 800, 600);
    answerCaptures(vm, {});
    settle();
    std::vector<QPointer<SwitcherItemInteraction>> shown;
    // The cast needs the previews style, where a tile's content is a PreviewTile. The function
    // reads from shown, so a tile has to be stored there before its index is used.
    const auto preview = [&](int i) { return static_cast<PreviewTile*>(shown[i]->content()); };
    for (int i = 0; i < 20; ++i) {
        shown.emplace_back(body->tile(target(i)));
        // The starting point must hold: without a picture in each of the 20 tiles, the later
        // checks for kept or dropped ones would prove nothing.
        ASSERT_TRUE(preview(i)->showsThumbnail()) << i;
    }
    const SwitcherLayout first = vm.h.normal;
    // Ends the session, opens another with the given layout and answers its captures, so the new
    // tiles have their pictures when the loop runs and the kept ones are weighed against them.
    const auto showAgain = [&](const SwitcherLayout& layout) {
        vm.h.session->cancel();
        settle();
        vm.h.normal = layout;
        vm.show();
        answerCaptures(vm, {});
        settle();
    };
    // The first 20 tiles must be alive but hidden. Both ways of asking for the picture are
    // checked, so a tile cannot claim to have none while it still holds the image.
    const auto expectKept = [&](bool withPicture) {
        for (int i = 0; i < 20; ++i) {
            ASSERT_FALSE(shown[i].isNull()) << i;
            EXPECT_FALSE(shown[i]->isVisibleTo(body.get())) << i;
            EXPECT_EQ(preview(i)->showsThumbnail(), withPicture) << i;
            EXPECT_EQ(preview(i)->thumbnailImage().isNull(), !withPicture) << i;
        }
    };

    showAgain(manyItems(1000, 5000));
    expectKept(true);
    // Three windows fit in lanes: the grid shows no tile at all.
    showAgain(manyItems(3, 9000));
    ASSERT_TRUE(body->showsLanes());
    expectKept(false);

    // The tiles are the same objects as at the start, and their pictures are back although they
    // had been dropped in between.
    showAgain(first);
    for (int i = 0; i < 20; ++i) {
        ASSERT_FALSE(shown[i].isNull()) << i;
        EXPECT_EQ(body->tile(target(i)), shown[i].data()) << i;
        EXPECT_TRUE(preview(i)->showsThumbnail()) << i;
    }
}

TEST_F(LanesBodyTest, GridOpensWithoutScrollingToTheSelectionItOpensWith) {
    vm.h.normal = manyItems(1000);
    vm.model->setMaxSize(800, 600);
    vm.show();
    // The selection moves before the body exists, which open cannot do, so this test builds its
    // own. Window 900 is far below the first screenful and would force a scroll if the opening
    // selection were followed.
    vm.h.session->hover(WindowTarget{900});
    SwitcherLanesBody grid(*vm.model);
    grid.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(grid.showsLanes());
    EXPECT_EQ(grid.gridScrollArea()->verticalScrollBar()->value(), 0);
    // The next change is followed.
    vm.h.session->hover(WindowTarget{901});
    QCoreApplication::processEvents();
    EXPECT_GT(grid.gridScrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(LanesBodyTest, RefreshWaitsForTheTurnAndReadsTheChangedState) {
    open();
    QPointer<SwitcherItemInteraction> tile = body->tile(target(4));
    ASSERT_FALSE(tile.isNull());
    auto* content = static_cast<PreviewTile*>(tile->content());
    // Announcements come before the change; a refresh inside one would read the old selection.
    vm.h.session->hover(target(4));
    // Going away and back within one turn queues work three times but has one outcome. The tile
    // must look unselected until the loop runs and then show the last selection.
    vm.h.session->hover(target(3));
    vm.h.session->hover(target(4));
    EXPECT_FALSE(content->isSelected());
    settle();
    EXPECT_TRUE(content->isSelected());
}

TEST_F(LanesBodyTest, TilesSurviveSelectionChangesAndReordering) {
    open();
    // Held as QPointers so that a deleted tile is noticed as well as a replaced one.
    std::vector<QPointer<SwitcherItemInteraction>> before;
    for (int i = 0; i < 7; ++i)
        before.emplace_back(body->tile(target(i)));
    vm.h.session->hover(target(5));
    settle();
    for (int i = 0; i < 7; ++i) {
        ASSERT_FALSE(before[i].isNull());
        EXPECT_EQ(body->tile(target(i)), before[i].data()) << i;
    }

    // The same items, each lane's order reversed and the lanes swapped.
    SwitcherLayout reordered = decoratedLayout();
    // The lanes of 1, 2 and 4 tiles become lanes of 4, 2 and 1, each reversed. The old item 6 is
    // then the very first and the old item 0 the very last, which is what the final comparison of
    // positions relies on.
    std::swap(reordered.sections[0], reordered.sections[2]);
    for (auto& section : reordered.sections)
        std::reverse(section.items.begin(), section.items.end());
    // Collected before the rebuild. Afterwards the same indexes would name other items, and the
    // tiles would be compared with the wrong ones.
    const std::vector<SwitcherTarget> targets = [&] {
        std::vector<SwitcherTarget> all;
        for (int i = 0; i < 7; ++i)
            all.push_back(target(i));
        return all;
    }();
    vm.h.normal = reordered;
    vm.h.session->rebuildLayout();
    settle();
    for (int i = 0; i < 7; ++i) {
        ASSERT_FALSE(before[i].isNull()) << i;
        EXPECT_EQ(body->tile(targets[i]), before[i].data()) << i;
    }
    // And the tiles moved: the pinned window is now in the last lane.
    EXPECT_GT(placed(targets[0]).left(), placed(targets[6]).left());
}

TEST_F(LanesBodyTest, KeystrokeRepaintsOnlyTheTilesWhoseSelectionChanged) {
    open();
    // Qt removes an event filter when the filter object is destroyed, so the counter may go out of
    // scope before the tiles it watches.
    PaintCounter counter;
    std::vector<PreviewTile*> contents;
    for (int i = 0; i < 7; ++i) {
        contents.push_back(static_cast<PreviewTile*>(body->tile(target(i))->content()));
        contents.back()->installEventFilter(&counter);
    }
    // Reading the index needs a session with a selection. The neighbour must exist too, so the
    // selection may not start on the last of the seven items.
    const int from = *vm.h.session->selectedIndex();
    const int to = from + 1;
    vm.h.session->hover(target(to));
    settle();
    // The refresh only asks for repaints; one more pass through the loop lets them be delivered
    // before they are counted.
    QTest::qWait(0);
    for (int i = 0; i < 7; ++i) {
        // Exactly two tiles may paint, the one that loses the selection and the one that gains it.
        // The others must stay at 0.
        const bool changed = i == from || i == to;
        EXPECT_EQ(counter.paints[contents[i]] > 0, changed) << i;
    }
}

// The panel often opens under a resting pointer: the tile it enters looks the same, so nothing
// is drawn again.
TEST_F(LanesBodyTest, APointerEnteringATileRepaintsNothing) {
    open();
    // Until the window is exposed it gets no paint events, and a count of 0 would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(body.get()));
    SwitcherItemInteraction* tile = body->tile(target(2));
    ASSERT_NE(tile, nullptr);
    const QPoint centre = tile->mapTo(body.get(), tile->rect().center());
    // Parks the pointer in the corner first, so the later move really enters the tile. The counter
    // is installed after this, which keeps the repaints of the opening out of the count.
    QTest::mouseMove(body.get(), QPoint(1, 1));
    QTest::qWait(20);
    PaintCounter counter;
    tile->installEventFilter(&counter);
    tile->content()->installEventFilter(&counter);
    QTest::mouseMove(body.get(), centre);
    QTest::qWait(20);
    // Shows that the pointer did arrive; otherwise the count of 0 could come from a move that
    // never reached the tile.
    EXPECT_TRUE(tile->underMouse());
    EXPECT_EQ(counter.paints[tile] + counter.paints[tile->content()], 0);
}

TEST_F(LanesBodyTest, APictureArrivingRepaintsOnlyItsOwnTileWithThePicture) {
    open();
    PaintCounter counter;
    std::map<WindowNumber, PreviewTile*> tiles;
    // These five windows are looked up by number and not by index, because the captures are
    // answered by window number as well.
    for (WindowNumber window : {11, 12, 13, 14, 15}) {
        tiles[window] = static_cast<PreviewTile*>(body->tile(WindowTarget{window})->content());
        tiles[window]->installEventFilter(&counter);
    }
    // Clears the counts, delivers a picture of one colour for window 14 and lets both the refresh
    // and the repaint run. The counts afterwards belong to this one arrival.
    const auto arrive = [&](std::uint32_t colour) {
        counter.paints.clear();
        answerCaptures(vm, {{14, filledImage(16, 9, colour)}}, true);
        settle();
        QTest::qWait(0);
    };
    // A first picture, then one that replaces it: each time the tile shows the new one.
    for (const std::uint32_t colour : {0xff3366ccu, 0xffcc6633u}) {
        arrive(colour);
        ASSERT_TRUE(tiles[14]->showsThumbnail());
        const QImage& drawn = tiles[14]->thumbnailImage();
        // The picture is a single colour, so scaling leaves its centre unchanged and one pixel
        // tells whether the new picture replaced the old one.
        EXPECT_EQ(drawn.pixel(drawn.width() / 2, drawn.height() / 2), colour);
        for (const auto& [window, tile] : tiles)
            EXPECT_EQ(counter.paints[tile] > 0, window == 14) << window;
    }
}

// selected tells whether the session still has a selection, shown whether a line is expected for
// it.
struct LineRow {
    std::string name;
    SwitcherStyle style;
    bool selected;
    bool shown;
};

class SelectionLine : public LanesBodyTest, public ::testing::WithParamInterface<LineRow> {};

TEST_P(SelectionLine, NamesTheSelectedItemInTheIconsStyleOnly) {
    vm.change([&](FerrowSettings& s) { s.style = GetParam().style; });
    open();
    if (!GetParam().selected) {
        // Ending the session is how the test gets an icons body with nothing selected. The line
        // must then be gone, not merely empty.
        vm.h.session->cancel();
        settle();
    } else {
        vm.h.session->hover(target(3));
        settle();
    }
    SwitcherSelectionLine* line = body->selectionLine();
    // Both the presence and the absence of the line are checked here; the rows without one stop at
    // the return below.
    ASSERT_EQ(line != nullptr, GetParam().shown);
    if (!line)
        return;
    EXPECT_EQ(line->name(), "Editor");
    EXPECT_EQ(line->title(), "main.cpp");
}

INSTANTIATE_TEST_SUITE_P(
    , SelectionLine,
    ::testing::Values(LineRow{"Icons", SwitcherStyle::icons, true, true},
                      LineRow{"IconsWithoutSelection", SwitcherStyle::icons, false, false},
                      LineRow{"Previews", SwitcherStyle::previews, true, false}),
    [](const auto& info) { return info.param.name; });

// A symbol name the font lacks would have no code point. The lane's raw value is printed to show
// which one failed.
TEST(LaneCaptionTest, EveryLaneHasASymbolOfTheSymbolFont) {
    for (const Lane lane :
         {Lane::previous, Lane::tabs, Lane::pinned, Lane::likelyNext, Lane::recent, Lane::results})
        EXPECT_TRUE(palem::SystemSymbol::codepoint(LaneCaption::symbol(lane)).has_value())
            << rawValue(lane);
}

// Colours are compared after they are resolved for an appearance, so light and dark are each
// checked.
TEST(LaneCaptionTest, OnlyTheLikelyNextCaptionIsInTheAccent) {
    for (const auto kind : {palem::AppearanceKind::light, palem::AppearanceKind::dark}) {
        EXPECT_EQ(LaneCaption::color(Lane::likelyNext).resolved(kind),
                  palem::FerrowColor::accent().resolved(kind));
        for (const Lane lane :
             {Lane::previous, Lane::tabs, Lane::pinned, Lane::recent, Lane::results})
            EXPECT_EQ(LaneCaption::color(lane).resolved(kind),
                      palem::Color::textSubdued().resolved(kind));
    }
}

TEST(LaneCaptionTest, IsOneLineEighteenPointsTall) {
    // The line break in the title must not give the caption a second line. Its hint and its actual
    // height both stay at 18.
    LaneCaption caption({Lane::recent, "Recent\nwindows", {}});
    EXPECT_EQ(caption.sizeHint().height(), 18);
    EXPECT_EQ(caption.height(), 18);
}

// One picture of the body. maxWidth decides whether it shows lanes or the grid.
struct ShotRow {
    std::string name;
    SwitcherStyle style;
    SwitcherSize size;
    double maxWidth;
};

class LanesBodyScreenshots : public LanesBodyTest, public ::testing::WithParamInterface<ShotRow> {};

TEST_P(LanesBodyScreenshots, LightAndDark) {
    vm.change([&](FerrowSettings& s) {
        s.style = GetParam().style;
        s.size = GetParam().size;
    });
    SwitcherLayout layout = decoratedLayout();
    // A right-to-left name and title in Hebrew letters, to show how a tile sets and shortens such
    // text.
    auto rtl =
        tileItem(WindowTarget{21}, Lane::recent, {"com.example.rtl", "\u05d3\u05d5\u05d0\u05e8"},
                 "\u05ea\u05d9\u05d1\u05ea \u05d3\u05d5\u05d0\u05e8 \u05e0\u05db\u05e0\u05e1");
    auto longTitle = tileItem(WindowTarget{22}, Lane::recent,
                              {"com.example.long", "An Application With A Very Long Name"},
                              "A title that goes on\nacross lines and past the edge of any tile");
    // Both go into the recent lane, which makes nine tiles in lanes of 1, 2 and 6.
    layout.sections[2].items.push_back(rtl);
    layout.sections[2].items.push_back(longTitle);
    open(layout, GetParam().maxWidth);
    // One picture is extremely narrow, 1 by 5000, and the other has the usual 16 to 9 shape, so
    // both kinds of fit appear in the same image.
    answerCaptures(
        vm, {{12, filledImage(1, 5000, 0xffcc3333u)}, {15, filledImage(32, 18, 0xff2f6fb0u)}},
        true);
    vm.h.session->hover(target(1));
    settle();
    // The fixture gives up its ownership before the body is put into the backdrop window. From
    // here on body is null, so the helpers that read it, placed and captions, can no longer be
    // used.
    auto* raw = body.release();
    auto window = backdrop(raw);
    window->resize(raw->sizeHint());
    EXPECT_TRUE(saveLightAndDark(*window, QStringLiteral("LanesBody"),
                                 QString::fromStdString(GetParam().name)));
}

// At 2400 even nine large previews of 188, 1692 in all, leave room for gaps. At 640 nine small
// previews of 136 need 1224, and at 300 nine small icons of 64 need 576, so those two rows show
// the grid.
INSTANTIATE_TEST_SUITE_P(
    , LanesBodyScreenshots,
    ::testing::Values(ShotRow{"PreviewsSmall", SwitcherStyle::previews, SwitcherSize::small, 2400},
                      ShotRow{"PreviewsMedium", SwitcherStyle::previews, SwitcherSize::medium,
                              2400},
                      ShotRow{"PreviewsLarge", SwitcherStyle::previews, SwitcherSize::large, 2400},
                      ShotRow{"IconsSmall", SwitcherStyle::icons, SwitcherSize::small, 2400},
                      ShotRow{"IconsMedium", SwitcherStyle::icons, SwitcherSize::medium, 2400},
                      ShotRow{"IconsLarge", SwitcherStyle::icons, SwitcherSize::large, 2400},
                      ShotRow{"PreviewsGrid", SwitcherStyle::previews, SwitcherSize::medium, 640},
                      ShotRow{"IconsGrid", SwitcherStyle::icons, SwitcherSize::medium, 300}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ferrow::testing
