/*
 * Checks the brand colours, glyph and mark partly by asking for values and partly by measuring
 * drawn pixels. Colours are resolved against a child widget or an appearance and compared channel
 * by channel. The glyph's path is compared with bounds worked out on a 24-unit grid, and the same
 * grid later predicts where the ink of the glyph view and the mark must fall. The pixel tests draw
 * onto transparent images, so alpha tells drawn from undrawn. The last test writes pictures for a
 * person to look at.
 */
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Brand/FerrowGlyph.h"
#include "PalemDesign/Brand/FerrowMark.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/ViewTesting.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace palem {
namespace {

// One step of an 8-bit channel, so a colour rounded to 8 bits still matches its decimal value.
constexpr double channelTolerance = 1.0 / 255;

struct AccentCase {
    // The label becomes the last part of the test's name, so it must be unique in its suite and
    // hold only letters, digits or underscores.
    std::string label;
    AppearanceKind kind;
    double red, green, blue;
    double tintAlpha;
    friend void PrintTo(const AccentCase& row, std::ostream* os) { *os << row.label; }
};

class FerrowAccentTest : public ::testing::TestWithParam<AccentCase> {};

TEST_P(FerrowAccentTest, FollowsTheWindowsAppearance) {
    const auto& row = GetParam();
    QWidget window;
    // The child comes after its parent so that it is destroyed first; in the other order the
    // window would try to delete an object on the stack.
    QWidget child(&window);
    // Forced the other way first: the colour is resolved when asked, never kept.
    Appearance::force(window, row.kind == AppearanceKind::dark ? AppearanceKind::light
                                                               : AppearanceKind::dark);
    (void)FerrowColor::accent().resolved(child);
    Appearance::force(window, row.kind);

    const QColor accent = FerrowColor::accent().resolved(child);
    EXPECT_NEAR(accent.redF(), row.red, channelTolerance);
    EXPECT_NEAR(accent.greenF(), row.green, channelTolerance);
    EXPECT_NEAR(accent.blueF(), row.blue, channelTolerance);
    EXPECT_DOUBLE_EQ(accent.alphaF(), 1);

    const QColor tint = FerrowColor::accentTint().resolved(child);
    // The tint is the accent itself made translucent: its red, green and blue must match exactly
    // and only the alpha differs.
    EXPECT_EQ(tint.rgb(), accent.rgb());
    EXPECT_NEAR(tint.alphaF(), row.tintAlpha, channelTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FerrowAccentTest,
    ::testing::Values(AccentCase{"Dark", AppearanceKind::dark, 0.655, 0.545, 0.98, 0.17},
                      AccentCase{"Light", AppearanceKind::light, 0.427, 0.157, 0.851, 0.14}),
    [](const auto& info) { return info.param.label; });

// Asks for the accent by appearance rather than through a widget: the bright colour is the dark
// appearance's accent, the deep one the light appearance's.
TEST(FerrowAccentTest, GradientColoursAreTheTwoAccents) {
    EXPECT_EQ(FerrowColor::accentBright().rgb(),
              FerrowColor::accent().resolved(AppearanceKind::dark).rgb());
    EXPECT_EQ(FerrowColor::accentDeep().rgb(),
              FerrowColor::accent().resolved(AppearanceKind::light).rgb());
}

// The glyph scales with the rectangle's shorter side and is centred along the longer one. For 48
// by 24 the square is 24 wide and starts at x 12, so the left edge is 12 + 2.5 = 14.5. For 240 by
// 240 at (10, 20) one unit is 10, which gives 10 + 25 = 35 and 20 + 60 = 80.
struct GlyphBoundsCase {
    std::string label;
    QRectF rect;
    QRectF expected; // windows from x 2.5 to 21.5, arc top at y 6 of the grid
    friend void PrintTo(const GlyphBoundsCase& row, std::ostream* os) { *os << row.label; }
};

class FerrowGlyphPathTest : public ::testing::TestWithParam<GlyphBoundsCase> {};

TEST_P(FerrowGlyphPathTest, FillsTheCentredSquare) {
    const QRectF bounds = FerrowGlyph::path(GetParam().rect).boundingRect();
    const QRectF& expected = GetParam().expected;
    EXPECT_NEAR(bounds.left(), expected.left(), 1e-3);
    EXPECT_NEAR(bounds.top(), expected.top(), 1e-3);
    EXPECT_NEAR(bounds.right(), expected.right(), 1e-3);
    EXPECT_NEAR(bounds.bottom(), expected.bottom(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FerrowGlyphPathTest,
    ::testing::Values(
        GlyphBoundsCase{"Grid", {0, 0, 24, 24}, {2.5, 6, 19, 14.5}},
        GlyphBoundsCase{"WideIsCentredHorizontally", {0, 0, 48, 24}, {14.5, 6, 19, 14.5}},
        GlyphBoundsCase{"TallIsCentredVertically", {0, 0, 24, 48}, {2.5, 18, 19, 14.5}},
        GlyphBoundsCase{"ScaledAndMoved", {10, 20, 240, 240}, {35, 80, 190, 145}}),
    [](const auto& info) { return info.param.label; });

QImage grabbed(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// How far ink covers the row, in pixels; the view draws on a transparent background.
double coverage(const QImage& image, int row, int fromX, int toX) {
    // Summing alpha lets a half-covered edge pixel count as half, so fractional line widths can be
    // measured. The column toX is not included.
    double sum = 0;
    for (int x = fromX; x < toX; ++x)
        sum += qAlpha(image.pixel(x, row)) / 255.0;
    return sum;
}

struct StrokeCase {
    std::string label;
    double size;
    double stroke;
    double lineWidth;
    friend void PrintTo(const StrokeCase& row, std::ostream* os) { *os << row.label; }
};

class FerrowGlyphViewTest : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(FerrowGlyphViewTest, StrokesInGridUnits) {
    const auto& row = GetParam();
    FerrowGlyphView view(row.size, row.stroke);
    view.setColor(Qt::black);
    const QImage image = grabbed(view);
    // Everything below takes one image pixel per widget unit, so the test stops here if the grab
    // has another scale.
    ASSERT_EQ(image.size(), QSize(int(std::ceil(row.size)), int(std::ceil(row.size))));
    // Pixels per grid unit. At size 24 the line is centred on x 2.5 and 2 wide, from 1.5 to 3.5:
    // half a pixel, a full one and another half, 2 in all. At size 240 the unit is 10 and the line
    // covers 20 pixels.
    const double u = row.size / 24;
    // Across the left window's left side, half-way down, up to the window's middle.
    const double ink = coverage(image, int(17.25 * u), 0, int(5.75 * u));
    EXPECT_NEAR(ink, row.lineWidth, 0.15);
}

INSTANTIATE_TEST_SUITE_P(Cases, FerrowGlyphViewTest,
                         ::testing::Values(StrokeCase{"TwoPointLine", 24, 2, 2},
                                           StrokeCase{"MenuBar", 20, 1.9, 1.9 * 20 / 24},
                                           StrokeCase{"Large", 240, 2, 20}),
                         [](const auto& info) { return info.param.label; });

double lightness(QRgb pixel) {
    return QColor::fromRgba(pixel).lightnessF();
}

// The largest difference in one of the three colour channels, from 0 to 255; alpha is not
// compared.
int channelDistance(QRgb pixel, const QColor& color) {
    const QRgb c = color.rgb();
    return std::max({std::abs(qRed(pixel) - qRed(c)), std::abs(qGreen(pixel) - qGreen(c)),
                     std::abs(qBlue(pixel) - qBlue(c))});
}

TEST(FerrowMarkViewTest, TileRingAndGlyphSitWhereTheSizeSays) {
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        FerrowMarkView::paint(painter, QRectF(0, 0, 100, 100), 100);
    }
    // A corner radius of 22.37 leaves the diagonal's edge 6.55 points in from the corner.
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    // Pixel 7 lies wholly past the 6.55 edge and pixel 5 wholly before it. Pixel 6 would be cut by
    // the edge, so it is not tested.
    EXPECT_EQ(qAlpha(image.pixel(7, 7)), 255);
    EXPECT_EQ(qAlpha(image.pixel(50, 0)), 255);
    // The ring's line runs 8.5 points inside the edge; outside its glow the tile is dark.
    EXPECT_LE(channelDistance(image.pixel(50, 8), FerrowMarkView::ringColor()), 3);
    EXPECT_LE(channelDistance(image.pixel(8, 50), FerrowMarkView::ringColor()), 3);
    EXPECT_LT(lightness(image.pixel(50, 3)), 0.2);
    EXPECT_LT(lightness(image.pixel(50, 14)), 0.3);

    // The glyph's light strokes, inside the ring, span its 62-point square with a 2.1 line.
    QRect ink;
    // The scan keeps 14 pixels from each side so that the bright ring is not taken for glyph ink.
    // The rectangle starts null, and the first light pixel becomes its whole extent.
    for (int y = 14; y < 86; ++y) {
        for (int x = 14; x < 86; ++x) {
            if (lightness(image.pixel(x, y)) > 0.5)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // The origin is (100 - 62) / 2 = 19, and half the line sticks out past the path. The left edge
    // is therefore expected at 19 + (2.5 - 1.05) * 2.583, about 22.7. QRect's right and bottom
    // name the last pixel inside, hence the + 1 below.
    const double u = 62.0 / 24, half = 2.1 / 2, origin = 19;
    EXPECT_NEAR(ink.left(), origin + (2.5 - half) * u, 1.5);
    EXPECT_NEAR(ink.right() + 1, origin + (21.5 + half) * u, 1.5);
    EXPECT_NEAR(ink.top(), origin + (6 - half) * u, 1.5);
    EXPECT_NEAR(ink.bottom() + 1, origin + (20.5 + half) * u, 1.5);
}

TEST(FerrowBrandScreenshots, GlyphAndMarkAt100) {
    QWidget glyphBox;
    glyphBox.setFixedSize(100, 100);
    FerrowGlyphView glyph(100, 2, &glyphBox);
    EXPECT_FALSE(ferrow::testing::saveScreenshot(glyphBox, "FerrowGlyphView-100").isEmpty());
    FerrowMarkView mark(100);
    EXPECT_FALSE(ferrow::testing::saveScreenshot(mark, "FerrowMarkView-100").isEmpty());
}

} // namespace
} // namespace palem
