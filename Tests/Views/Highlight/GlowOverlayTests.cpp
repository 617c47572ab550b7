/*
 * Drives a GlowOverlay through a clock that moves when a test says so, and checks where its window
 * goes, how its opacity runs and what it paints. A test builds a WindowOutline, passes it to
 * show(), then moves the clock and calls the overlay's advance(), so that a frame has an exact
 * time. Whether blending is possible comes from a flag that the overlay asks for through a
 * callback. The fading tests read the window's opacity; the tests of its look read pixels from the
 * widget's own picture, or the window's mask.
 */
#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Highlight/GlowGeometry.h"
#include "Views/Highlight/GlowOverlay.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using namespace std::chrono_literals;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The corner radius is fixed at 10; the default line of 2 and glow of 12 give the margin of 28
// that later checks count with.
WindowOutline outline(Rect frame, double lineWidth = 2, double glowRadius = 12,
                      WindowOutline::Timing timing = WindowOutline::Appear{}) {
    WindowOutline result;
    result.frame = frame;
    result.cornerRadius = 10;
    result.lineWidth = lineWidth;
    result.glowRadius = glowRadius;
    result.timing = timing;
    return result;
}

class GlowOverlayTest : public ::testing::Test {
protected:
    void advance(double seconds) {
        clock_.advance(platform::seconds(seconds));
        overlay_.advance();
    }
    // To that many seconds after the test began.
    void advanceTo(double seconds) {
        // Steps by the difference to the time already reached, so a test has to ask for rising
        // times, and rounding does not pile up over many steps.
        clock_.advance(platform::seconds(seconds) - clock_.now().sinceOrigin);
        overlay_.advance();
    }
    // Before the first show there may be no window, hence the null check; opacity() has none and
    // needs an earlier show that made a window.
    bool visible() const { return overlay_.window() && overlay_.window()->isVisible(); }
    double opacity() const { return overlay_.window()->windowOpacity(); }

    platform::TestClock clock_;
    bool compositing_ = true;
    // Declared last because it is built from the clock. Its callback reads compositing_ when
    // asked, so a test can change the flag between two shows.
    GlowOverlay overlay_{clock_, [this] { return compositing_; }};
};

// ---- Where the window goes

struct GeometryRow {
    std::string name;
    Rect frame;
    double lineWidth;
    double glowRadius;
    // In screen coordinates, whereas the outline below is relative to the panel's corner: a frame
    // at 100 with a margin of 28 puts the panel at 72 and the line's centre at 100 + 1 - 72 = 29.
    QRect panel;
    QRectF outline;
};

void PrintTo(const GeometryRow& row, std::ostream* out) {
    *out << row.name;
}

class GlowGeometryTest : public GlowOverlayTest,
                         public ::testing::WithParamInterface<GeometryRow> {};

TEST_P(GlowGeometryTest, PanelGrowsTheFrameByTheMarginAndTheLineLiesInsideTheEdge) {
    const GeometryRow& row = GetParam();
    const std::optional<GlowGeometry> geometry =
        glowGeometry(outline(row.frame, row.lineWidth, row.glowRadius));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->panel, row.panel);
    EXPECT_EQ(geometry->outline, row.outline);

    overlay_.show(outline(row.frame, row.lineWidth, row.glowRadius));
    ASSERT_TRUE(visible());
    EXPECT_EQ(overlay_.window()->geometry(), row.panel);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, GlowGeometryTest,
    ::testing::Values(
        // 2 x 12 + 2 + 2 = 28 beyond each side; the stroke is centred a point inside.
        GeometryRow{"LineTwoGlowTwelve",
                    {100, 200, 800, 600},
                    2,
                    12,
                    {72, 172, 856, 656},
                    {29, 29, 798, 598}},
        GeometryRow{"NoGlowLeavesLinePlusTwo",
                    {100, 200, 800, 600},
                    2,
                    0,
                    {96, 196, 808, 608},
                    {5, 5, 798, 598}},
        // 100 below the top and 300 high: the panel's bottom is 400 + 28 down.
        GeometryRow{"TopLeftOriginKeptAsIs",
                    {0, 100, 400, 300},
                    2,
                    12,
                    {-28, 72, 456, 356},
                    {29, 29, 398, 298}},
        // Whole pixels around the grown frame; the outline keeps the fractions.
        GeometryRow{
            "FractionalFrame", {10.5, 20.25, 100, 50}, 1, 0, {7, 17, 107, 57}, {4, 3.75, 99, 49}},
        // A width from outside that is not a number draws no line but keeps the glow's room.
        GeometryRow{"UnusableLineWidthCountsAsNone",
                    {100, 100, 200, 100},
                    nan,
                    12,
                    {74, 74, 252, 152},
                    {26, 26, 200, 100}}),
    [](const auto& info) { return info.param.name; });

// ---- Frames that cannot be drawn

struct BadFrameRow {
    std::string name;
    Rect frame;
};

void PrintTo(const BadFrameRow& row, std::ostream* out) {
    *out << row.name;
}

class GlowBadFrameTest : public GlowOverlayTest,
                         public ::testing::WithParamInterface<BadFrameRow> {};

TEST_P(GlowBadFrameTest, ShowsNoWindowOnAFreshOverlay) {
    overlay_.show(outline(GetParam().frame));
    EXPECT_FALSE(visible());
}

// A frame that cannot be drawn acts as a hide, not as a request to ignore. The later advance
// checks that no animation brings the former outline back.
TEST_P(GlowBadFrameTest, HidesTheOutlineOnScreen) {
    overlay_.show(outline({100, 100, 300, 200}));
    ASSERT_TRUE(visible());
    overlay_.show(outline(GetParam().frame));
    EXPECT_FALSE(visible());
    advance(5);
    EXPECT_FALSE(visible());
}

INSTANTIATE_TEST_SUITE_P(Frames, GlowBadFrameTest,
                         ::testing::Values(BadFrameRow{"NotANumber", {nan, 100, 300, 200}},
                                           BadFrameRow{"InfiniteHeight", {0, 0, 300, infinity}},
                                           BadFrameRow{"NegativeWidth", {100, 100, -300, 200}},
                                           BadFrameRow{"NoArea", {100, 100, 0, 0}},
                                           // Would overflow a window's int coordinates.
                                           BadFrameRow{"FarBeyondAnyScreen", {1e12, 0, 300, 200}}),
                         [](const auto& info) { return info.param.name; });

// ---- Appearing and flashing

TEST_F(GlowOverlayTest, AppearWithoutFadeIsAtFullOpacityAtOnce) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Appear{0}));
    ASSERT_TRUE(visible());
    EXPECT_EQ(opacity(), 1);
}

TEST_F(GlowOverlayTest, AppearFadesInEasingOutThenStays) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Appear{0.2}));
    EXPECT_EQ(opacity(), 0);
    advance(0.1);
    // Easing out: past half-way at half the time.
    EXPECT_GT(opacity(), 0.5);
    EXPECT_LT(opacity(), 1);
    advance(0.1);
    EXPECT_EQ(opacity(), 1);
    advance(60);
    EXPECT_TRUE(visible());
    EXPECT_EQ(opacity(), 1);
}

struct FlashRow {
    double at;
    double lowest;
    double highest;
};

// Fading in runs to 0.1, holding to 0.3 and fading out to 0.4. At 0.35, half-way through the fall,
// the opacity is still at least 0.5; at 0.399 it must be nearly gone, and at exactly 0.4 the
// window is hidden.
TEST_F(GlowOverlayTest, FlashFadesInHoldsFadesOutThenOrdersTheWindowOut) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Flash{0.1, 0.2, 0.1}));
    const std::vector<FlashRow> rows = {
        {0, 0, 0},       {0.05, 0.5, 1},                 // easing out, ahead of linear
        {0.1, 1, 1},     {0.25, 1, 1},   {0.35, 0.5, 1}, // easing in: the fall starts slowly
        {0.399, 0, 0.1},
    };
    for (const FlashRow& row : rows) {
        advanceTo(row.at);
        ASSERT_TRUE(visible()) << "at " << row.at;
        EXPECT_GE(opacity(), row.lowest) << "at " << row.at;
        EXPECT_LE(opacity(), row.highest) << "at " << row.at;
    }
    advanceTo(0.4);
    EXPECT_FALSE(visible());
}

// The flash would have ended at 0.3. The clock reaches 0.65, so an end still pending from it would
// have hidden the newer outline.
TEST_F(GlowOverlayTest, FlashEndLeavesANewerOutlineOnScreen) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Flash{0.1, 0.1, 0.1}));
    advance(0.15);
    overlay_.show(outline({400, 100, 300, 200}, 2, 12, WindowOutline::Appear{0}));
    advance(0.5);
    ASSERT_TRUE(visible());
    EXPECT_EQ(opacity(), 1);
    EXPECT_EQ(overlay_.window()->geometry().x(), 400 - 28);
}

// The first flash would end at 0.3, the second runs from 0.2 to 0.5. At 0.35 the first end is past
// and the second is in its hold, hence full opacity; at 0.5 it goes.
TEST_F(GlowOverlayTest, FlashEndOfAnEarlierFlashLeavesTheLaterOneRunning) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Flash{0.1, 0.1, 0.1}));
    advance(0.2);
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Flash{0.1, 0.1, 0.1}));
    advance(0.15);
    EXPECT_TRUE(visible());
    EXPECT_EQ(opacity(), 1);
    advance(0.15);
    EXPECT_FALSE(visible());
}

TEST_F(GlowOverlayTest, HideDuringFlashIsAtOnceAndTheFlashEndDoesNothingLater) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Flash{0.1, 0.2, 0.1}));
    advance(0.15);
    overlay_.hide();
    EXPECT_FALSE(visible());
    // A show after the hide is not cut short by the old flash's end.
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Appear{0}));
    advance(1);
    EXPECT_TRUE(visible());
    EXPECT_EQ(opacity(), 1);
}

TEST_F(GlowOverlayTest, FlashWithoutDurationGoesAfterOneFrame) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Flash{0, 0, 0}));
    EXPECT_TRUE(visible());
    EXPECT_EQ(opacity(), 0);
    // The clock stands still: one call of advance() is enough to end a flash of no length, while
    // show() itself must still put the window up.
    overlay_.advance();
    EXPECT_FALSE(visible());
}

TEST_F(GlowOverlayTest, DurationsThatAreNotNumbersLastNoTime) {
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Appear{nan}));
    EXPECT_EQ(opacity(), 1);
    // All three phases count as zero, so the flash ends at the next advance(). Comparisons with
    // NaN are false, so a NaN taken as it is could keep an end from ever being reached.
    overlay_.show(outline({100, 100, 300, 200}, 2, 12, WindowOutline::Flash{nan, -1, nan}));
    overlay_.advance();
    EXPECT_FALSE(visible());
}

// The pointers are compared, so hide() may not destroy the widget, and the second show has to
// reuse it.
TEST_F(GlowOverlayTest, KeepsOneWindowForEveryShow) {
    overlay_.show(outline({100, 100, 300, 200}));
    QWidget* first = overlay_.window();
    overlay_.hide();
    overlay_.show(outline({500, 300, 200, 100}));
    EXPECT_EQ(overlay_.window(), first);
    EXPECT_TRUE(visible());
}

TEST_F(GlowOverlayTest, WindowNeverTakesFocusOrInput) {
    overlay_.show(outline({100, 100, 300, 200}));
    const QWidget& window = *overlay_.window();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window.isActiveWindow());
}

// ---- How it looks

// A line 4 wide and a glow of 12: the margin is 30, the line's centre 32 from the panel's edge.
constexpr Rect lookFrame{100, 100, 400, 300};
// The line covers 30 to 34 from the panel's edge and the doubled stroke 28 to 36, so 33 is inside
// the line and 24 is 4 short of the stroke.
constexpr int lineInnerHalf = 33; // inside the outline, so the line alone
constexpr int glowOnly = 24;      // outside the doubled stroke, so the blur alone
constexpr int middleRow = 180;

struct LookRow {
    std::string name;
    HighlightColor color;
    palem::AppearanceKind kind;
    QColor line;
    // 0.9 x 255 gives 230 and 0.75 x 255 gives 191; the glow's 66 becomes 33 at 0.5 and 23 at
    // 0.35.
    int lineAlpha;
    int glowAlpha;
};

void PrintTo(const LookRow& row, std::ostream* out) {
    *out << row.name;
}

class GlowLookTest : public GlowOverlayTest, public ::testing::WithParamInterface<LookRow> {
protected:
    // show() comes first because the appearance is forced on the window, which a fresh overlay may
    // not have yet. grab() paints the widget itself, so the window's opacity, which a fade may
    // hold below 1, does not enter the picture.
    QImage drawn(HighlightColor color, palem::AppearanceKind kind) {
        WindowOutline look = outline(lookFrame, 4, 12);
        look.color = color;
        overlay_.show(look);
        palem::Appearance::force(*overlay_.window(), kind);
        return overlay_.window()->grab().toImage();
    }
};

TEST_P(GlowLookTest, LineAndGlowTakeTheAppearancesOpacities) {
    const LookRow& row = GetParam();
    const QImage image = drawn(row.color, row.kind);
    testing::saveScreenshot(*overlay_.window(), QString::fromStdString("glow-" + row.name));

    const QColor line = image.pixelColor(lineInnerHalf, middleRow);
    EXPECT_NEAR(line.alpha(), row.lineAlpha, 2);
    EXPECT_NEAR(line.red(), row.line.red(), 2);
    EXPECT_NEAR(line.green(), row.line.green(), 2);
    EXPECT_NEAR(line.blue(), row.line.blue(), 2);
    EXPECT_NEAR(image.pixelColor(glowOnly, middleRow).alpha(), row.glowAlpha, 2);
    // Never over the window's content.
    EXPECT_EQ(image.pixelColor(60, middleRow).alpha(), 0);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 0);
}

// The blurred doubled stroke covers about a quarter of that pixel (66 of 255); the glow layer
// shows it at 0.5 dark and 0.35 light. The line is at 0.9 dark and 0.75 light.
INSTANTIATE_TEST_SUITE_P(
    Appearances, GlowLookTest,
    ::testing::Values(LookRow{"AccentDark", HighlightColor::accent, palem::AppearanceKind::dark,
                              QColor::fromRgbF(0.655f, 0.545f, 0.98f), 230, 33},
                      LookRow{"AccentLight", HighlightColor::accent, palem::AppearanceKind::light,
                              QColor::fromRgbF(0.427f, 0.157f, 0.851f), 191, 23},
                      LookRow{"WhiteDark", HighlightColor::white, palem::AppearanceKind::dark,
                              Qt::white, 230, 33},
                      LookRow{"WhiteLight", HighlightColor::white, palem::AppearanceKind::light,
                              Qt::white, 191, 23}),
    [](const auto& info) { return info.param.name; });

// Without blending the mask alone shapes the window. The line's pixel must be full white with an
// alpha of 255, not the 230 or 191 that it has with a compositor.
TEST_F(GlowOverlayTest, WithoutCompositorOnlyTheLineIsLeftAndItIsOpaque) {
    compositing_ = false;
    WindowOutline look = outline(lookFrame, 4, 12);
    look.color = HighlightColor::white;
    overlay_.show(look);
    ASSERT_TRUE(visible());
    const QRegion mask = overlay_.window()->mask();
    EXPECT_TRUE(mask.contains(QPoint(31, middleRow)));
    EXPECT_TRUE(mask.contains(QPoint(lineInnerHalf, middleRow)));
    // Neither the glow band, where a window without blending would be a black box, nor the
    // window's content.
    EXPECT_FALSE(mask.contains(QPoint(glowOnly, middleRow)));
    EXPECT_FALSE(mask.contains(QPoint(60, middleRow)));
    const QImage image = overlay_.window()->grab().toImage();
    EXPECT_EQ(image.pixelColor(lineInnerHalf, middleRow), QColor(Qt::white));
}

// With the glow left out, a line of 0 leaves nothing to draw, so the window must not come up at
// all.
TEST_F(GlowOverlayTest, WithoutCompositorALineOfNoWidthShowsNothing) {
    compositing_ = false;
    overlay_.show(outline(lookFrame, 0, 12));
    EXPECT_FALSE(visible());
}

TEST_F(GlowOverlayTest, CompositorComingOrGoingReshapesTheWindow) {
    overlay_.show(outline(lookFrame, 4, 12));
    // An empty region contains no point, so this also shows that a mask is set while blending is
    // on. The changed flag takes effect with the next show().
    EXPECT_TRUE(overlay_.window()->mask().contains(QPoint(glowOnly, middleRow)));
    compositing_ = false;
    overlay_.show(outline(lookFrame, 4, 12));
    EXPECT_FALSE(overlay_.window()->mask().contains(QPoint(glowOnly, middleRow)));
}

} // namespace
} // namespace ferrow
