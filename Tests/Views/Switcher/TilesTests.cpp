/*
 * Tests the parts of a switcher tile: its size, badges, number, selection frame, spoken label,
 * pointer handling and thumbnail. The tile tests share one fixture, whose harness holds the model,
 * the session and a journal of what the session did. A test first opens a session on a sample
 * layout, then looks up an item by title and builds tiles for it, so a tile made before the
 * session has its layout would find no item. A tile built before a change to the settings,
 * selection or pictures is refreshed before it is measured again. Badges, labels and the selection
 * decoration are checked without a session.
 */
#include "Engine/Session/SwitchSession.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Views/Switcher/TileSamples.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Switcher/DarkBadge.h"
#include "Views/Switcher/IconTile.h"
#include "Views/Switcher/ItemBadge.h"
#include "Views/Switcher/PreviewTile.h"
#include "Views/Switcher/SelectionBackground.h"
#include "Views/Switcher/SwitcherAccessibility.h"
#include "Views/Switcher/SwitcherItemInteraction.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gmock/gmock.h>

namespace ferrow::testing {
namespace {

using ::testing::ElementsAreArray;

// Test bodies build their tiles as locals, so the tiles are gone before the fixture destroys the
// model they refer to.
class TileTest : public ::testing::Test {
protected:
    ViewModelHarness vm;

    // The layout has to be in place before the session shows. A failed ASSERT here leaves only
    // this helper, and the calling test runs on.
    void open(SwitcherLayout layout = decoratedLayout()) {
        vm.h.normal = std::move(layout);
        // Wide enough for every size row's lanes, so the size setting stands.
        vm.model->setMaxSize(3000, 700);
        vm.show();
        ASSERT_EQ(vm.h.state(), SwitchSession::State::showing);
        // Entries written while opening are dropped, so a later journal check sees only what the
        // test itself caused.
        vm.h.journal.clear();
    }
    // Finds the first item whose whole title matches, so titles used in tests must be unique in
    // the layout. The items come from the session, which has them from the armed state on. With no
    // match the test is marked as failed but goes on with a default item.
    SwitcherItem itemTitled(const std::string& title) const {
        for (const auto& item : vm.h.session->layout().items())
            if (item.title == title)
                return item;
        ADD_FAILURE() << "no item " << title;
        return {};
    }
    // A wrapped tile, as the bodies build one.
    std::unique_ptr<SwitcherItemInteraction> wrapped(const SwitcherItem& item) {
        auto* content = new PreviewTile(*vm.model, item);
        auto tile = std::make_unique<SwitcherItemInteraction>(*vm.model, item, content);
        // Nothing lays the wrapper out here, so it takes the content's size by hand; the pointer
        // tests work from its width, height and corner.
        tile->setFixedSize(content->size());
        return tile;
    }
    // Answers the pending captures with `image` for `window` and a 1-pixel picture otherwise.
    void answer(WindowNumber window, const platform::cg::CGImage& image) {
        answerCaptures(vm, {{window, image}});
    }
};

// One row of expected measures: the size setting, the picture it gives, and the widths of both
// tile kinds.
struct SizeRow {
    SwitcherSize size;
    QSize picture;
    int previewTileWidth;
    int iconTileWidth;
};

class TileSizes : public TileTest, public ::testing::WithParamInterface<SizeRow> {};

// The lanes' arithmetic counts with these widths; a tile of any other width breaks the fit.
TEST_P(TileSizes, MatchTheSizeRow) {
    // Set before the session opens, so that the layout and the tiles built below all start from
    // this row's size.
    vm.change([&](FerrowSettings& s) { s.size = GetParam().size; });
    open();
    const SwitcherItem plain = itemTitled("main.cpp");
    const SwitcherItem suggested = itemTitled("Team standup");
    PreviewTile preview(*vm.model, plain);
    PreviewTile withReason(*vm.model, suggested);
    IconTile icon(*vm.model, plain);

    EXPECT_EQ(preview.width(), GetParam().previewTileWidth);
    // The picture rectangle has fractional coordinates; toSize() rounds them to whole points
    // before comparing.
    EXPECT_EQ(preview.pictureRect().size().toSize(), GetParam().picture);
    EXPECT_EQ(icon.width(), GetParam().iconTileWidth);
    // The title block keeps its 42 points without a reason; a reason only ever adds.
    const int pictureBlock = 6 + GetParam().picture.height() + 6;
    // At the medium size the picture block is 6 + 80 + 6 = 92, and 92 + 42 + 6 gives a tile 140
    // high. Small comes to 126 and large to 160.
    EXPECT_EQ(preview.height(), pictureBlock + 42 + 6);
    EXPECT_GE(withReason.height(), preview.height());
    EXPECT_EQ(withReason.width(), preview.width());
}

// A preview tile is its picture plus 6 points on each side: 124 + 12 = 136, 140 + 12 = 152, 176 +
// 12 = 188. Changing a picture width means changing the tile width beside it.
INSTANTIATE_TEST_SUITE_P(, TileSizes,
                         ::testing::Values(SizeRow{SwitcherSize::small, {124, 66}, 136, 64},
                                           SizeRow{SwitcherSize::medium, {140, 80}, 152, 78},
                                           SizeRow{SwitcherSize::large, {176, 100}, 188, 96}));

// The item states that feed the badge list, and the badges expected from them in their exact
// order.
struct BadgeRow {
    std::string name;
    bool pinned, minimised, hidden;
    std::optional<std::string> place;
    std::vector<ItemBadge> badges;
};

class ItemBadges : public ::testing::TestWithParam<BadgeRow> {};

TEST_P(ItemBadges, ListStatesInOrder) {
    // Starts from a default item, so the four fields set below are the only ones that differ
    // between rows.
    SwitcherItem item;
    item.isPinned = GetParam().pinned;
    item.isMinimized = GetParam().minimised;
    item.isAppHidden = GetParam().hidden;
    item.placeLabel = GetParam().place;
    // Compares order and length as well as content; an empty row demands that no badge at all
    // comes back.
    EXPECT_THAT(ItemBadge::all(item), ElementsAreArray(GetParam().badges));
}

// The order is pinned, minimised, hidden, then the place. The last row turns off the first and
// third to show that absent states are skipped without leaving a gap. Row names become test names,
// so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , ItemBadges,
    ::testing::Values(
        BadgeRow{"None", false, false, false, std::nullopt, {}},
        BadgeRow{
            "Everything",
            true,
            true,
            true,
            "Desktop 2",
            {{"Pinned", "pin.fill"}, {"Minimised", "minus"}, {"Hidden", {}}, {"Desktop 2", {}}}},
        BadgeRow{"HiddenOnly", false, false, true, std::nullopt, {{"Hidden", {}}}},
        BadgeRow{"MinimisedAndPlaced",
                 false,
                 true,
                 false,
                 "Desktop 3",
                 {{"Minimised", "minus"}, {"Desktop 3", {}}}}),
    [](const auto& info) { return info.param.name; });

// A single digit gives a square of 16 by 16. Longer text widens the badge and leaves the height at
// 16, and a symbol adds width beyond that of the same text alone.
TEST(DarkBadgeTest, OneDigitIsASixteenPointSquareAndLongerTextGrows) {
    EXPECT_EQ(DarkBadge({"7", std::nullopt, QFont::DemiBold}).size(), QSizeF(16, 16));
    const QSizeF named = DarkBadge({"Minimised", "minus", QFont::Medium}).size();
    EXPECT_GT(named.width(), DarkBadge({"Minimised", std::nullopt, QFont::Medium}).size().width());
    EXPECT_EQ(named.height(), 16);
}

TEST_F(TileTest, PreviewShowsOnlyTheFirstBadgeAndNumbersTheFirstNine) {
    // The extra items go to the end of the third section, so the sample layout must have at least
    // three, and the pinned item keeps number 1.
    SwitcherLayout layout = decoratedLayout();
    // Ten items, so that the tenth goes without a number.
    for (int n = 0; n < 3; ++n)
        layout.sections[2].items.push_back(tileItem(WindowTarget{static_cast<WindowNumber>(30 + n)},
                                                    Lane::recent, {"com.example.x", "X"},
                                                    "extra" + std::to_string(n)));
    open(layout);
    PreviewTile pinned(*vm.model, itemTitled("Shopping list"));
    // Stops the test before the optional is dereferenced on the next line.
    ASSERT_TRUE(pinned.badge().has_value());
    EXPECT_EQ(pinned.badge()->text, "Pinned");
    EXPECT_EQ(pinned.number(), 1);
    // Seven sample items come before the extras, so extra0 is eighth, extra1 is ninth and extra2
    // is tenth. Numbers stop at 9.
    EXPECT_EQ(PreviewTile(*vm.model, itemTitled("extra1")).number(), 9);
    EXPECT_EQ(PreviewTile(*vm.model, itemTitled("extra2")).number(), std::nullopt);
    EXPECT_EQ(PreviewTile(*vm.model, itemTitled("Team standup")).badge(), std::nullopt);

    // Covers both ways the setting reaches a tile: the pinned one already exists and is refreshed,
    // the icon tile is built after the change.
    vm.change([](FerrowSettings& s) { s.showNumberKeys = false; });
    pinned.refresh();
    EXPECT_EQ(pinned.number(), std::nullopt);
    EXPECT_EQ(IconTile(*vm.model, itemTitled("Shopping list")).number(), std::nullopt);
}

// The colour at a point of a decoration painted over transparency.
QColor paintedAt(const SelectionBackground& decoration, QPoint point, palem::AppearanceKind kind) {
    // This widget is never shown; it carries the forced appearance to paint(), so the result does
    // not follow the system's light or dark setting.
    QWidget widget;
    palem::Appearance::force(widget, kind);
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    decoration.paint(painter, QRectF(0, 0, 60, 40), widget);
    painter.end();
    return image.pixelColor(point);
}

TEST(SelectionBackgroundTest, SelectedFillsWithTheTintInsideAnAccentLine) {
    for (const auto kind : {palem::AppearanceKind::light, palem::AppearanceKind::dark}) {
        const SelectionBackground selected{true, 10, 2};
        const QColor tint = palem::FerrowColor::accentTint().resolved(kind);
        const QColor accent = palem::FerrowColor::accent().resolved(kind);
        const QColor centre = paintedAt(selected, {30, 20}, kind);
        // A tolerance of 0.02 is about 5 steps out of 255. Premultiplied 8-bit storage rounds
        // colours, and a faint tint loses more in that rounding than an opaque colour does.
        EXPECT_NEAR(centre.alphaF(), tint.alphaF(), 0.02);
        EXPECT_NEAR(centre.redF(), tint.redF(), 0.02);
        // The line lies inside the edge, so the outermost pixel row is the accent.
        const QColor edge = paintedAt(selected, {30, 0}, kind);
        EXPECT_NEAR(edge.redF(), accent.redF(), 0.02);
        EXPECT_NEAR(edge.blueF(), accent.blueF(), 0.02);
        EXPECT_GT(edge.alphaF(), 0.9);
        // The corner is rounded off.
        EXPECT_EQ(paintedAt(selected, {0, 0}, kind).alpha(), 0);
    }
    // An unselected decoration paints neither fill nor line, so the centre and the top edge both
    // stay fully transparent.
    EXPECT_EQ(paintedAt({false, 10, 2}, {30, 20}, palem::AppearanceKind::light).alpha(), 0);
    EXPECT_EQ(paintedAt({false, 10, 2}, {30, 0}, palem::AppearanceKind::light).alpha(), 0);
}

TEST_F(TileTest, TilesOfOneSizeDrawTheFrameOfTheirOwnSelectionAndAppearance) {
    open();
    // Selecting through the session before the tiles are built means they start with the right
    // state and need no refresh.
    vm.h.session->hover(itemTitled("main.cpp").target);
    PreviewTile selected(*vm.model, itemTitled("main.cpp"));
    PreviewTile unselected(*vm.model, itemTitled("~/work"));
    // Equal size is what gives the test its point: a painted frame reused by size alone could then
    // pass from one tile to the other.
    ASSERT_EQ(selected.size(), unselected.size());
    ASSERT_TRUE(selected.isSelected());
    // Alternating, so that a frame painted for one tile would show up on the next.
    for (const auto kind : {palem::AppearanceKind::light, palem::AppearanceKind::dark,
                            palem::AppearanceKind::light}) {
        for (PreviewTile* tile : {&selected, &unselected, &selected}) {
            palem::Appearance::force(*tile, kind);
            QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // Leaving out the window background flag keeps the image transparent wherever the tile
            // paints nothing. Otherwise the unselected tile could not show an alpha of 0 below its
            // title.
            tile->render(&image, {}, {}, QWidget::DrawChildren);
            // Under the title, clear of text and of the selection's line.
            const QColor below = image.pixelColor(tile->width() / 2, tile->height() - 4);
            const QColor tint = palem::FerrowColor::accentTint().resolved(kind);
            EXPECT_NEAR(below.alphaF(), tile->isSelected() ? tint.alphaF() : 0, 0.02);
            // The picture's surface beside the fallback icon.
            const QRectF picture = tile->pictureRect();
            const QColor surface =
                image.pixelColor(int(picture.left()) + 3, int(picture.center().y()));
            // rgb() ignores alpha, so this compares the colour alone, and exactly.
            EXPECT_EQ(surface.rgb(), palem::Color::surfaceTertiary().resolved(kind).rgb());
        }
    }
}

TEST_F(TileTest, SelectingChangesNeitherSizeNorPlace) {
    open();
    PreviewTile tile(*vm.model, itemTitled("main.cpp"));
    const QSize before = tile.size();
    // Shows that the item was not selected to begin with, so the hover below is a real change and
    // the size comparison means something.
    ASSERT_FALSE(tile.isSelected());
    vm.h.session->hover(itemTitled("main.cpp").target);
    tile.refresh();
    EXPECT_TRUE(tile.isSelected());
    EXPECT_EQ(tile.size(), before);
}

// An item and the exact label it should be given; the name serves as the test's name.
struct LabelRow {
    std::string name;
    SwitcherItem item;
    std::string label;
};

// Builds an item in the recent lane and lets `edit` change it last, so a row states only what sets
// it apart. The kind of target matters too: a tab target adds the word "tab" to the label.
SwitcherItem labelled(SwitcherTarget target, std::string app, std::string title,
                      std::function<void(SwitcherItem&)> edit = {}) {
    SwitcherItem item = tileItem(std::move(target), Lane::recent, {"com.example", std::move(app)},
                                 std::move(title));
    // Rows without an edit pass an empty function, and calling that would throw.
    if (edit)
        edit(item);
    return item;
}

class AccessibilityLabels : public ::testing::TestWithParam<LabelRow> {};

TEST_P(AccessibilityLabels, JoinTheNonEmptyParts) {
    EXPECT_EQ(SwitcherAccessibility::label(GetParam().item), GetParam().label);
}

// The parts come in a fixed order: app, title, "tab" for tabs, reason, pinned, minimised, hidden,
// place. An empty part takes its comma with it, so an empty app name gives "Untitled" and not ",
// Untitled". A place label that is set but empty counts as absent. Window and app targets add no
// word for their kind.
INSTANTIATE_TEST_SUITE_P(
    , AccessibilityLabels,
    ::testing::Values(
        LabelRow{"PinnedSuggestedTab",
                 labelled(TabTarget{{"com.example", "t"}}, "Safari", "Inbox",
                          [](SwitcherItem& i) {
                              i.isPinned = true;
                              i.reason = SuggestionReason::oftenNext;
                          }),
                 "Safari, Inbox, tab, Often next, pinned"},
        LabelRow{
            "MinimisedWithoutTitle",
            labelled(WindowTarget{1}, "Notes", "", [](SwitcherItem& i) { i.isMinimized = true; }),
            "Notes, minimised"},
        LabelRow{"EmptyAppName", labelled(WindowTarget{1}, "", "Untitled"), "Untitled"},
        LabelRow{"EverythingInOrder",
                 labelled(WindowTarget{1}, "Mail", "Inbox",
                          [](SwitcherItem& i) {
                              i.reason = SuggestionReason::oftenAtThisHour;
                              i.isPinned = i.isMinimized = i.isAppHidden = true;
                              i.placeLabel = "Desktop 2";
                          }),
                 "Mail, Inbox, Often at this hour, pinned, minimised, hidden, Desktop 2"},
        LabelRow{"UsuallyNextApp",
                 labelled(AppTarget{7}, "Music", "",
                          [](SwitcherItem& i) { i.reason = SuggestionReason::usuallyNext; }),
                 "Music, Usually next"},
        LabelRow{
            "EmptyPlaceLabel",
            labelled(WindowTarget{1}, "Mail", "Inbox", [](SwitcherItem& i) { i.placeLabel = ""; }),
            "Mail, Inbox"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TileTest, WrapperIsOneButtonNamedByItsLabelAndSelectedWithTheItem) {
    open();
    const SwitcherItem item = itemTitled("main.cpp");
    auto tile = wrapped(item);
    // The item's minimised state is part of the name, so this also depends on how the sample
    // layout describes main.cpp.
    EXPECT_EQ(tile->accessibleName().toStdString(), "Editor, main.cpp, minimised");
    // Qt keeps ownership of the interface, so it must not be deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tile.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    // No children: the icon and texts inside the tile are not offered as separate elements, and a
    // screen reader meets a single button.
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_FALSE(accessible->state().selected);
    vm.h.session->hover(item.target);
    // The same interface is asked again with no refresh() call in between, so its state has to
    // follow the session by itself.
    EXPECT_TRUE(accessible->state().selected);
}

// Sends a mouse move with a chosen global position, whatever the widget's real place on screen;
// the local position is its centre. The event is handled before the call returns, so the selection
// can be checked at once.
void moveTo(QWidget& widget, QPointF global) {
    const QPointF local(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent event(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Where the pointer was when the panel opened, where it moves to, and whether that move may
// select. No value in atShow means the starting point is not tracked.
struct HoverRow {
    std::string name;
    std::optional<platform::cf::Point> atShow;
    QPointF pointer;
    bool selects;
};

class HoverSelection : public TileTest, public ::testing::WithParamInterface<HoverRow> {};

// The panel opens under a resting pointer; only a real move may take the selection.
TEST_P(HoverSelection, OnlyAfterMovingMoreThanThreePoints) {
    open();
    // Gives the starting point by hand, so the outcome does not depend on where the real cursor
    // is.
    vm.model->setPointerAtShow(GetParam().atShow);
    const SwitcherItem item = itemTitled("~/work");
    // Were this item already selected, the rows that expect a selection would pass without the
    // move doing anything.
    ASSERT_NE(vm.h.selectedTitle(), "~/work");
    auto tile = wrapped(item);
    moveTo(*tile, GetParam().pointer);
    EXPECT_EQ(vm.h.selectedTitle() == "~/work", GetParam().selects);
}

// Each axis is measured on its own and must go beyond 3. From (100, 100) to (103, 103) is about
// 4.2 in a straight line, yet neither axis exceeds 3, so nothing is selected. Direction does not
// matter: 4 up or 4 back is enough. Without a starting point even a distant move selects nothing.
INSTANTIATE_TEST_SUITE_P(
    , HoverSelection,
    ::testing::Values(HoverRow{"TwoPoints", platform::cf::Point{100, 100}, {102, 100}, false},
                      HoverRow{"ExactlyThree", platform::cf::Point{100, 100}, {103, 103}, false},
                      HoverRow{"FourAcross", platform::cf::Point{100, 100}, {104, 100}, true},
                      HoverRow{"FourUp", platform::cf::Point{100, 100}, {100, 96}, true},
                      HoverRow{"FourBack", platform::cf::Point{100, 100}, {96, 101}, true},
                      HoverRow{"NotTracked", std::nullopt, {400, 400}, false}),
    [](const auto& info) { return info.param.name; });

// Scrolling by keys moves tiles under a pointer that has moved earlier: entering is no hover.
TEST_F(TileTest, ATileScrolledUnderARestingPointerLeavesTheSelectionToTheKeys) {
    open();
    // The enter event at (400, 400) is far beyond three points from this start, so distance alone
    // would let it select. That it does not shows that entering is told apart from moving.
    vm.model->setPointerAtShow(platform::cf::Point{0, 0});
    const SwitcherItem item = itemTitled("~/work");
    ASSERT_NE(vm.h.selectedTitle(), "~/work");
    auto tile = wrapped(item);
    const QPointF local(tile->width() / 2.0, tile->height() / 2.0);
    QEnterEvent enter(local, local, QPointF(400, 400));
    QApplication::sendEvent(tile.get(), &enter);
    EXPECT_NE(vm.h.selectedTitle(), "~/work");
    // One point further, but now as a real move. The distance counts from the pointer's place at
    // show, not from where it entered, so this selects.
    moveTo(*tile, QPointF(401, 400));
    EXPECT_EQ(vm.h.selectedTitle(), "~/work");
}

TEST_F(TileTest, ClickAnywhereOnTheTileChoosesIt) {
    open();
    auto tile = wrapped(itemTitled("~/work"));
    // The corner lies in the tile's padding, outside its picture.
    QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_THAT(vm.h.journal, ::testing::Contains("switchTo:~/work"));
    // Choosing a tile also ends the session.
    EXPECT_EQ(vm.h.state(), SwitchSession::State::idle);
}

TEST_F(TileTest, ClickBeforeThePanelShowsDoesNothing) {
    // Does not use open(), because the session has to stop at armed, with the command key held and
    // the panel not yet showing. The items can already be looked up at this stage.
    vm.h.normal = decoratedLayout();
    vm.h.keys.modifiers = ModifierSet::command;
    vm.h.session->trigger(SwitcherConfig::allWindows());
    ASSERT_EQ(vm.h.state(), SwitchSession::State::armed);
    auto tile = wrapped(itemTitled("~/work"));
    QTest::mouseClick(tile.get(), Qt::LeftButton);
    EXPECT_THAT(vm.h.journal, ::testing::Not(::testing::Contains("switchTo:~/work")));
    // The click must not disturb the session either: it stays armed and can still go on to show.
    EXPECT_EQ(vm.h.state(), SwitchSession::State::armed);
}

TEST_F(TileTest, SecondaryClickOpensTheItemMenu) {
    open();
    auto tile = wrapped(itemTitled("~/work"));
    // The request is sent straight to the tile, so the test does not depend on whether the
    // platform asks for a menu on press or on release.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            tile->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(tile.get(), &event);
    // Reaching this line with the menu open means that the handler returned at once; a menu run
    // with its own blocking loop would hold the test here.
    ASSERT_NE(tile->openMenu(), nullptr);
    EXPECT_FALSE(tile->openMenu()->actions().isEmpty());
    EXPECT_EQ(tile->openMenu()->actions().front()->text().toStdString(), "Switch to Window");
    // An open menu must not end the session it belongs to.
    EXPECT_EQ(vm.h.state(), SwitchSession::State::showing);
    // An open popup takes the mouse and keyboard, so it is closed before the test ends.
    tile->openMenu()->close();
}

TEST_F(TileTest, ThumbnailReplacesTheIconWhenItArrives) {
    open();
    PreviewTile tile(*vm.model, itemTitled("main.cpp"));
    EXPECT_FALSE(tile.showsThumbnail());
    // The title's icon and the picture's fallback icon.
    EXPECT_EQ(descendants<AppIconView>(tile).size(), 2);

    // 16 by 9 pixels need exactly 144 values, each laid out as alpha, red, green, blue.
    platform::cg::CGImage wide{16, 9, std::vector<std::uint32_t>(16 * 9, 0xff3366ccu)};
    // 14 is the window number of main.cpp in the sample layout.
    answer(14, wide);
    tile.refresh();
    EXPECT_TRUE(tile.showsThumbnail());
    // The thumbnail takes the place of the picture's fallback icon; the title keeps its own.
    EXPECT_EQ(descendants<AppIconView>(tile).size(), 1);
    // Fitted inside the 140 x 80 picture with its aspect kept.
    const QRectF drawn = tile.thumbnailRect();
    EXPECT_TRUE(tile.pictureRect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(drawn));
    EXPECT_NEAR(drawn.width() / drawn.height(), 16.0 / 9.0, 1e-6);
    // The width is the limit: 140 / 16 x 9 = 78.75 fits into 80, while filling the height would
    // need a width of about 142.
    EXPECT_DOUBLE_EQ(drawn.width(), 140);
}

// Scaled once to the pixels it covers and cut to the picture's rounded corners, so a paint only
// copies it, and held by the tile as its own copy: a tile kept for a later session never keeps
// the store's picture alive.
TEST_F(TileTest, ThumbnailIsDrawnPrescaledPremultipliedAndOfItsOwn) {
    open();
    PreviewTile tile(*vm.model, itemTitled("main.cpp"));
    // An opaque and a half transparent colour, since only the second shows whether premultiplying
    // happened: 0x80ff0000 becomes 0x80800000. An opaque pixel stays as it is.
    for (const std::uint32_t pixel : {0xff3366ccu, 0x80ff0000u}) {
        // The picture's shape: it fills the 140 x 80 frame.
        answer(14, filledImage(7, 4, pixel));
        tile.refresh();
        const QImage& image = tile.thumbnailImage();
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        // The image holds device pixels. For a 140 x 80 frame that is 140 x 80 at a ratio of 1 and
        // 280 x 160 at a ratio of 2.
        EXPECT_EQ(QSizeF(image.size()) / image.devicePixelRatio(), tile.thumbnailRect().size());
        // As painting wants it, up to the edges; the corners are the picture frame's.
        const int right = image.width() - 1, bottom = image.height() - 1;
        EXPECT_EQ(image.pixel(right / 2, bottom / 2), qPremultiply(pixel));
        EXPECT_EQ(image.pixel(right, bottom / 2), qPremultiply(pixel));
        EXPECT_EQ(image.pixel(right / 2, bottom), qPremultiply(pixel));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(right, bottom)), 0);
    }
    // A weak pointer watches the store's picture without keeping it alive. If the tile shared it,
    // the picture would outlive keep({}) and the check below would fail.
    std::weak_ptr<const platform::cg::CGImage> held = vm.model->thumbnails().images().at(14);
    vm.model->thumbnails().keep({});
    EXPECT_TRUE(held.expired());
    // The tile's own copy lasts until it is refreshed; then it finds no picture in the store and
    // goes back to the icon.
    tile.refresh();
    EXPECT_FALSE(tile.showsThumbnail());
}

TEST_F(TileTest, TallThinThumbnailIsLetterboxedNotStretched) {
    open();
    platform::cg::CGImage sliver{1, 5000, std::vector<std::uint32_t>(5000, 0xffcc3333u)};
    // Answered before the tile exists, so the tile must pick the picture up while being built,
    // without a refresh.
    answer(14, sliver);
    PreviewTile tile(*vm.model, itemTitled("main.cpp"));
    ASSERT_TRUE(tile.showsThumbnail());
    const QRectF drawn = tile.thumbnailRect();
    // The height is the limit: 80 / 5000 = 0.016, so the drawn width is 0.016 points. Even far
    // below one pixel it counts as a shown thumbnail and stays centred.
    EXPECT_DOUBLE_EQ(drawn.height(), 80);
    EXPECT_NEAR(drawn.width(), 80.0 / 5000.0, 1e-9);
    EXPECT_NEAR(drawn.center().x(), tile.pictureRect().center().x(), 1e-9);
}

TEST_F(TileTest, BrokenThumbnailFallsBackToTheIcon) {
    open();
    // Fewer pixels than its size claims.
    answer(14, platform::cg::CGImage{10, 10, std::vector<std::uint32_t>(3, 0xffffffffu)});
    // The picture claims 10 x 10 = 100 pixels but brings 3, so reading it by its size would run
    // past the end of its data. It has to be refused as a whole.
    PreviewTile tile(*vm.model, itemTitled("main.cpp"));
    EXPECT_FALSE(tile.showsThumbnail());
    EXPECT_EQ(descendants<AppIconView>(tile).size(), 2);
}

TEST_F(TileTest, TabAndAppItemsNeverShowAThumbnail) {
    open();
    // The pending captures are answered first, so a missing thumbnail below cannot be put down to
    // a picture that is still on its way.
    answer(0, platform::cg::CGImage{});
    PreviewTile tab(*vm.model, itemTitled("Release notes"));
    // The windowless app is found by its empty title, so no other untitled item may come before it
    // in the layout.
    PreviewTile app(*vm.model, itemTitled(""));
    EXPECT_FALSE(tab.showsThumbnail());
    // A tab draws a letter tile, not an app icon; a windowless app draws its icon.
    EXPECT_EQ(descendants<AppIconView>(tab).size(), 1);
    EXPECT_FALSE(app.showsThumbnail());
    EXPECT_EQ(descendants<AppIconView>(app).size(), 2);
}

TEST_F(TileTest, TilesUpdateInPlaceWhenTheSizeRowChanges) {
    open();
    PreviewTile preview(*vm.model, itemTitled("main.cpp"));
    IconTile icon(*vm.model, itemTitled("main.cpp"));
    // Changed after both tiles are built: refresh() has to resize the existing widgets, since
    // nothing here builds new ones.
    vm.change([](FerrowSettings& s) { s.size = SwitcherSize::large; });
    preview.refresh();
    icon.refresh();
    // The same figures as the large row of the size table: 176 + 12 = 188, and 96 for the icon
    // tile.
    EXPECT_EQ(preview.width(), 188);
    EXPECT_EQ(preview.pictureRect().size().toSize(), QSize(176, 100));
    EXPECT_EQ(icon.width(), 96);
    const auto icons = descendants<AppIconView>(icon);
    ASSERT_EQ(icons.size(), 1);
    // The icon inside has to grow as well; 72 in a tile of 96 leaves 24 points for the space
    // around it.
    EXPECT_EQ(icons.front()->width(), 72);
}

// Screenshots: each tile kind and state, light and dark.
TEST_F(TileTest, Screenshots) {
    SwitcherLayout layout = decoratedLayout();
    // A right-to-left name, and a title with Hebrew and Arabic on either side of a hyphen, to show
    // how such text is ordered and cut.
    auto rtl =
        tileItem(WindowTarget{21}, Lane::recent, {"com.example.rtl", "\u05d3\u05d5\u05d0\u05e8"},
                 "\u05ea\u05d9\u05d1\u05ea \u05d3\u05d5\u05d0\u05e8 \u05e0\u05db\u05e0\u05e1 - "
                 "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645");
    // The line break and the tags let a person see whether a title is drawn as plain text on its
    // line, or is broken and styled.
    auto longTitle = tileItem(WindowTarget{22}, Lane::recent,
                              {"com.example.long", "An Application With A Very Long Name Indeed"},
                              "A title that goes on\nacross lines <b>and</b> keeps going well past "
                              "the edge of any tile");
    longTitle.placeLabel = "A place label far too long for a badge";
    layout.sections[2].items.push_back(rtl);
    layout.sections[2].items.push_back(longTitle);
    open(layout);
    // Window 12 gets a sliver that leaves its frame almost empty, window 15 a 16:9 picture that
    // nearly fills it.
    answerCaptures(
        vm, {{12, filledImage(1, 5000, 0xffcc3333u)}, {15, filledImage(32, 18, 0xff2f6fb0u)}},
        true);
    // The title must match the sample's to the character, including its dash. It puts one selected
    // tile among the others.
    vm.h.session->hover(itemTitled("Inbox \u2013 3 unread").target);

    // The strip is the parent of the tiles made below and deletes them when it goes out of scope.
    QWidget strip;
    strip.setAutoFillBackground(true);
    int x = 0;
    for (const auto& item : vm.h.session->layout().items()) {
        auto* tile = new PreviewTile(*vm.model, item, &strip);
        tile->move(x, 0);
        auto* icon = new IconTile(*vm.model, item, &strip);
        // Each icon tile sits under the preview of the same item. The step to the right uses the
        // preview's width, the larger of the two, so neighbours do not overlap.
        icon->move(x, tile->height() + 4);
        x += tile->width() + 2;
    }
    // 260 has to hold both rows: a medium preview of 140 and the gap of 4 leave 116 for the icon
    // tile. Anything taller would be cut off in the picture.
    strip.resize(x, 260);
    // Only the saving is checked; how the tiles look is left to a person.
    EXPECT_TRUE(saveLightAndDark(strip, QStringLiteral("Tiles")));
}

} // namespace
} // namespace ferrow::testing
