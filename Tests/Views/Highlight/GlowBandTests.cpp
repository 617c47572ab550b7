/*
 * Checks the glow band's drawing pixel by pixel, and the blur on its own. A row of measures
 * becomes a GlowGeometry, which is painted into an image of the panel's size; a small window,
 * drawn whole, serves as the reference for a large one pieced together from stretched parts. The
 * band keeps a piece between paints, and the tests read piece() to tell the two ways apart and to
 * see whether a second paint drew anew. The blur tests use no band: they blur a small white block
 * in place and measure where its alpha went.
 */
#include "Views/Highlight/GlowBand.h"
#include "Views/Highlight/GlowBlur.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace ferrow {
namespace {

const GlowStyle white{Qt::white, 0.9, 0.5};

// The optional result is taken without a check, so the frame must be one that glowGeometry
// accepts.
GlowGeometry geometry(Rect frame, double lineWidth, double glowRadius, double cornerRadius) {
    WindowOutline outline;
    outline.frame = frame;
    outline.lineWidth = lineWidth;
    outline.glowRadius = glowRadius;
    outline.cornerRadius = cornerRadius;
    return *glowGeometry(outline);
}

// The image counts device pixels while the painter works in the panel's units. The ratio must
// therefore be set before the painter opens, and the fill is needed because a new QImage's memory
// is uninitialised.
QImage painted(GlowBand& band, const GlowGeometry& g, double pixelRatio = 1) {
    QImage image(g.panel.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    band.paint(painter, g, white, pixelRatio);
    return image;
}

// The largest difference of any channel between two equally large areas.
int difference(const QImage& a, QPoint aOrigin, const QImage& b, QPoint bOrigin, QSize size) {
    int largest = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = a.pixel(aOrigin + QPoint(x, y));
            const QRgb q = b.pixel(bOrigin + QPoint(x, y));
            largest =
                std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

struct BandRow {
    std::string name;
    double lineWidth;
    double glowRadius;
    double cornerRadius;
    double pixelRatio;
    double wholeSide; // short enough to be drawn whole
    Rect fractions;   // added to the frames' origins
};

void PrintTo(const BandRow& row, std::ostream* out) {
    *out << row.name;
}

class GlowBandTest : public ::testing::TestWithParam<BandRow> {};

// A window too small for stretching is drawn whole; a large one is pieced together from
// stretched parts. Both must look the same at every corner.
TEST_P(GlowBandTest, StretchedBandMatchesAWholeDrawingAtEveryCorner) {
    const BandRow& row = GetParam();
    // Both frames start at the same fraction of a pixel, so that their edges are smoothed alike
    // and the corners can be compared.
    const GlowGeometry small =
        geometry({100 + row.fractions.x, 100 + row.fractions.y, row.wholeSide, row.wholeSide},
                 row.lineWidth, row.glowRadius, row.cornerRadius);
    const GlowGeometry large = geometry({100 + row.fractions.x, 100 + row.fractions.y, 900, 500},
                                        row.lineWidth, row.glowRadius, row.cornerRadius);
    GlowBand smallBand;
    GlowBand largeBand;
    const QImage whole = painted(smallBand, small, row.pixelRatio);
    const QImage pieced = painted(largeBand, large, row.pixelRatio);
    // A piece as large as the picture means that nothing was stretched. The large band's piece
    // must stay under a quarter of the picture's width, otherwise two whole drawings would be
    // compared with each other.
    ASSERT_EQ(smallBand.piece().size(), whole.size()) << "the small one is not stretched";
    ASSERT_LT(largeBand.piece().width(), pieced.width() / 4);

    // Each corner far enough from the other sides that their glow does not reach it.
    const int corner =
        static_cast<int>((small.margin + row.cornerRadius + row.lineWidth + 2) * row.pixelRatio);
    // For a line of 2, a glow of 12 and a radius of 10 the margin is 28, so this is a square of 28
    // + 10 + 2 + 2 = 42 pixels at ratio 1.
    const QSize area(corner, corner);
    const QPoint wholeFar(whole.width() - corner, whole.height() - corner);
    const QPoint piecedFar(pieced.width() - corner, pieced.height() - corner);
    EXPECT_LE(difference(whole, {0, 0}, pieced, {0, 0}, area), 1) << "top left";
    EXPECT_LE(difference(whole, {wholeFar.x(), 0}, pieced, {piecedFar.x(), 0}, area), 1)
        << "top right";
    EXPECT_LE(difference(whole, {0, wholeFar.y()}, pieced, {0, piecedFar.y()}, area), 1)
        << "bottom left";
    EXPECT_LE(difference(whole, wholeFar, pieced, piecedFar, area), 1) << "bottom right";
    // Along a side, away from the corners' glow, every column is the same as the middle one.
    const int middle = pieced.width() / 2;
    // With the same measures this is 42 + 24 = 66; one pixel column there is compared with the
    // middle one.
    const int side = corner + static_cast<int>(2 * row.glowRadius * row.pixelRatio);
    EXPECT_LE(difference(pieced, {side, 0}, pieced, {middle, 0}, {1, corner}), 1);
    // Nothing inside the outline.
    EXPECT_EQ(qAlpha(pieced.pixel(middle, pieced.height() / 2)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, GlowBandTest,
    ::testing::Values(BandRow{"Planned", 1.5, 12, 10, 1, 60, {}},
                      BandRow{"NoGlow", 2, 0, 10, 1, 26, {}},
                      BandRow{"Square", 2, 12, 0, 1, 40, {}},
                      BandRow{"ThickLine", 8, 4, 20, 1, 70, {}},
                      BandRow{"DoublePixels", 1.5, 12, 10, 2, 60, {}},
                      BandRow{"FractionalOrigin", 2, 12, 10, 1, 60, {0.5, 0.25, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(GlowBandCacheTest, PieceIsKeptForTheSameLookAndRedrawnForAnotherColour) {
    GlowBand band;
    const GlowGeometry g = geometry({0, 0, 2560, 1440}, 2, 12, 10);
    painted(band, g);
    // Qt gives an image a new cacheKey when its pixels change, so an equal key means that the
    // piece was not redrawn, though the frame's place and size are different.
    const qint64 first = band.piece().cacheKey();
    painted(band, geometry({300, 200, 1200, 900}, 2, 12, 10));
    EXPECT_EQ(band.piece().cacheKey(), first);

    QImage image(g.panel.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    band.paint(painter, g, GlowStyle{Qt::red, 0.9, 0.5}, 1);
    EXPECT_NE(band.piece().cacheKey(), first);
}

struct BlurRow {
    std::string name;
    double sigma;
};

void PrintTo(const BlurRow& row, std::ostream* out) {
    *out << row.name;
}

class GlowBlurTest : public ::testing::TestWithParam<BlurRow> {};

// A dot spreads evenly both ways and keeps its weight.
TEST_P(GlowBlurTest, SpreadsADotEvenlyAndKeepsItsWeight) {
    // Odd sides give the picture a middle pixel, (30, 20), with the block of 3 x 3 around it, so
    // equal distances can be compared.
    QImage image(61, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 19; y <= 21; ++y)
        for (int x = 29; x <= 31; ++x)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    blurImage(image, GetParam().sigma);

    long total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            total += qAlpha(image.pixel(x, y));
    // Nine pixels of 255 weigh 2295; the integer division allows 114 either way, about 5 percent.
    EXPECT_NEAR(total, 9 * 255, 9 * 255 / 20);
    for (int d = 1; d <= 12; ++d) {
        EXPECT_EQ(qAlpha(image.pixel(30 - d, 20)), qAlpha(image.pixel(30 + d, 20))) << d;
        EXPECT_EQ(qAlpha(image.pixel(30, 20 - d)), qAlpha(image.pixel(30, 20 + d))) << d;
    }
    EXPECT_LT(qAlpha(image.pixel(30, 20)), 255);
    // Sigma 1.5 looks at x = 31, still inside the block; 6 and 9 look at 36 and 39, which were
    // clear before the blur.
    EXPECT_GT(qAlpha(image.pixel(30 + static_cast<int>(GetParam().sigma), 20)), 0);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, GlowBlurTest,
                         ::testing::Values(BlurRow{"Small", 1.5}, BlurRow{"Planned", 6},
                                           BlurRow{"Wide", 9}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ferrow
