/*
 * Feeds small, hand-worked pictures through the X11 pixel code and compares the results exactly.
 * Raw image bytes must decode to opaque 0xAARRGGBB pixels or be refused. Scaling is checked in two
 * stages: scaleImage against averages worked out by hand, then BandScaler against scaleImage, with
 * the same source handed over in pieces. A BandScaler is told both sizes at the start, takes rows
 * from the top down through add, and gives its picture through take once isComplete holds.
 */
#include "X11/X11Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ferrow::platform::x11 {
namespace {

using Pixels = std::vector<std::uint32_t>;

struct DecodeCase {
    // Becomes the end of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores.
    std::string name;
    std::vector<std::uint8_t> bytes;
    int width;
    int height;
    PixelLayout layout;
    // Empty means that the decoder must refuse the input and give no image.
    std::optional<Pixels> expected;
};

PixelLayout msbFirst() {
    PixelLayout layout;
    layout.mostSignificantByteFirst = true;
    return layout;
}

// Red sits in the lowest byte here: 11 22 33 00 reads as 0x00332211, so red is 0x11 and blue is
// 0x33, which gives 0xFF112233.
PixelLayout bgr() {
    PixelLayout layout;
    layout.redMask = 0x0000FF;
    layout.blueMask = 0xFF0000;
    return layout;
}

// A row of one 32-bit pixel fills 4 bytes, but the next row starts at byte 8. Two such rows need 8
// + 4 = 12 bytes, the length of the PaddedRows input.
PixelLayout padded64() {
    PixelLayout layout;
    layout.scanlinePad = 64;
    return layout;
}

// One such pixel fits the two bytes its case supplies, so the refusal comes from the format and
// not from a short buffer.
PixelLayout sixteenBits() {
    PixelLayout layout;
    layout.bitsPerPixel = 16;
    layout.scanlinePad = 16;
    layout.redMask = 0xF800;
    layout.greenMask = 0x07E0;
    layout.blueMask = 0x001F;
    return layout;
}

// The case supplies the four bytes a pixel needs; what must be refused is a channel wider than 8
// bits.
PixelLayout tenBitChannels() {
    PixelLayout layout;
    layout.redMask = 0x3FF00000;
    layout.greenMask = 0x000FFC00;
    layout.blueMask = 0x000003FF;
    return layout;
}

class DecodeZPixmapTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeZPixmapTest, GivesOpaqueRGBOrNothing) {
    const DecodeCase& row = GetParam();
    const auto image =
        decodeZPixmap(row.bytes.data(), row.bytes.size(), row.width, row.height, row.layout);
    if (!row.expected) {
        EXPECT_FALSE(image);
        return;
    }
    // Fatal, because the lines below read through the optional.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, row.width);
    EXPECT_EQ(image->height, row.height);
    EXPECT_EQ(image->pixels, *row.expected);
}

// ShorterThanTheSize is one byte short: two 32-bit pixels need 8 bytes and 7 are given.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DecodeZPixmapTest,
    ::testing::Values(
        // The alpha byte of a 32-bit visual is dropped: the picture is opaque.
        DecodeCase{"LeastSignificantByteFirst",
                   {0x33, 0x22, 0x11, 0x00, 0x66, 0x55, 0x44, 0x80},
                   2,
                   1,
                   {},
                   Pixels{0xFF112233, 0xFF445566}},
        DecodeCase{"MostSignificantByteFirst",
                   {0x80, 0x11, 0x22, 0x33},
                   1,
                   1,
                   msbFirst(),
                   Pixels{0xFF112233}},
        DecodeCase{"BlueInTheHighByte", {0x11, 0x22, 0x33, 0x00}, 1, 1, bgr(), Pixels{0xFF112233}},
        // Rows start on the pad; the last row needs no padding after it.
        DecodeCase{"PaddedRows",
                   {0x03, 0x02, 0x01, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0x06, 0x05, 0x04, 0x00},
                   1,
                   2,
                   padded64(),
                   Pixels{0xFF010203, 0xFF040506}},
        DecodeCase{"ShorterThanTheSize", {1, 2, 3, 4, 5, 6, 7}, 2, 1, {}, std::nullopt},
        DecodeCase{"SixteenBitPixels", {1, 2}, 1, 1, sixteenBits(), std::nullopt},
        DecodeCase{"TenBitChannels", {1, 2, 3, 4}, 1, 1, tenBitChannels(), std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct ScaleCase {
    std::string name;
    cg::CGImage source;
    int width;
    int height;
    Pixels expected;
};

class ScaleImageTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleImageTest, AveragesTheCoveredPixels) {
    const ScaleCase& row = GetParam();
    const auto scaled = scaleImage(row.source, row.width, row.height);
    EXPECT_EQ(scaled.width, row.width);
    EXPECT_EQ(scaled.height, row.height);
    EXPECT_EQ(scaled.pixels, row.expected);
}

// A source pixel that a target pixel covers in part counts in full. In ThreeToTwo each target
// spans 1.5 pixels, so the middle one goes into both: (0 + 100) / 2 = 50 = 0x32 and (100 + 200) /
// 2 = 150 = 0x96. Halves round up, in alpha too: 255 / 2 = 127.5 becomes 128 = 0x80.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ScaleImageTest,
    ::testing::Values(ScaleCase{"FourToOne",
                                {2, 2, {0xFF102030, 0xFF304050, 0xFF506070, 0xFF708090}},
                                1,
                                1,
                                {0xFF405060}},
                      // Each channel is averaged on its own.
                      ScaleCase{"HalfWidth",
                                {4, 1, {0xFF000000, 0xFF0000FE, 0xFF00FE00, 0xFFFE0000}},
                                2,
                                1,
                                {0xFF00007F, 0xFF7F7F00}},
                      ScaleCase{"ThreeToTwo",
                                {3, 1, {0xFF000000, 0xFF640000, 0xFFC80000}},
                                2,
                                1,
                                {0xFF320000, 0xFF960000}},
                      ScaleCase{
                          "RoundsToNearest", {2, 1, {0x00000000, 0xFFFFFFFF}}, 1, 1, {0x80808080}},
                      ScaleCase{"Enlarged",
                                {2, 1, {0xFF0000FF, 0xFFFF0000}},
                                4,
                                1,
                                {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000}}),
    [](const auto& info) { return info.param.name; });

struct SolidCase {
    int sourceWidth;
    int sourceHeight;
    int width;
    int height;
};

class ScaleSolidTest : public ::testing::TestWithParam<SolidCase> {};

// Every target pixel reads only source pixels (the sanitizer sees a stray one) and a solid
// picture stays that colour at any size.
TEST_P(ScaleSolidTest, KeepsTheColour) {
    const SolidCase& row = GetParam();
    cg::CGImage source{
        row.sourceWidth, row.sourceHeight,
        Pixels(static_cast<std::size_t>(row.sourceWidth * row.sourceHeight), 0xFF3366CC)};
    const auto scaled = scaleImage(source, row.width, row.height);
    // Checked first and fatally, because all_of is true for an empty picture.
    ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(row.width * row.height));
    EXPECT_TRUE(std::all_of(scaled.pixels.begin(), scaled.pixels.end(),
                            [](std::uint32_t pixel) { return pixel == 0xFF3366CC; }));
}

// The sizes mix an exact ratio (1600 / 400 = 4), uneven ones (7 / 3, 997 / 13) and enlargements,
// where several target pixels share one source pixel.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleSolidTest,
                         ::testing::Values(SolidCase{1600, 900, 400, 225}, SolidCase{7, 5, 3, 2},
                                           SolidCase{100, 50, 400, 200}, SolidCase{1, 1, 5, 3},
                                           SolidCase{3, 997, 1, 13}));

struct BandCase {
    std::string name;
    int sourceWidth;
    int sourceHeight;
    int width;
    int height;
    // Must be above zero, or the loop that cuts the bands would not advance.
    int bandRows;
};

class BandScalerTest : public ::testing::TestWithParam<BandCase> {};

// A source of distinct pixels fed in bands of any height gives exactly the whole-picture scale.
TEST_P(BandScalerTest, GivesTheWholePicturesScale) {
    const BandCase& row = GetParam();
    cg::CGImage source{row.sourceWidth, row.sourceHeight, {}};
    // The unsigned product wraps at 32 bits and the shift leaves 24 bits of colour under the
    // opaque alpha: i = 1 gives 0xFF9E3779.
    for (int i = 0; i < row.sourceWidth * row.sourceHeight; ++i)
        source.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8));
    BandScaler scaler(row.sourceWidth, row.sourceHeight, row.width, row.height);
    for (int top = 0; top < row.sourceHeight; top += row.bandRows) {
        EXPECT_FALSE(scaler.isComplete());
        // The last band may be shorter: 48 rows in bands of 5 make nine full bands and one of 3.
        const int rows = std::min(row.bandRows, row.sourceHeight - top);
        // Only the band is handed over: the rest of the source is out of reach.
        const Pixels band(source.pixels.begin() + top * row.sourceWidth,
                          source.pixels.begin() + (top + rows) * row.sourceWidth);
        // The band is freed at the end of each turn, so the scaler has to take what it needs
        // during the call.
        scaler.add(band.data(), rows);
    }
    ASSERT_TRUE(scaler.isComplete());
    const auto banded = scaler.take();
    const auto whole = scaleImage(source, row.width, row.height);
    EXPECT_EQ(banded.width, row.width);
    EXPECT_EQ(banded.height, row.height);
    EXPECT_EQ(banded.pixels, whole.pixels);
}

// Bands and target rows need not line up: 90 rows in bands of 7 make 13 bands that all feed one
// target row, while in Enlarged 4 source rows spread over 11 target rows.
INSTANTIATE_TEST_SUITE_P(Bands, BandScalerTest,
                         ::testing::Values(BandCase{"RowByRow", 64, 48, 10, 7, 1},
                                           BandCase{"UnevenBands", 64, 48, 10, 7, 5},
                                           BandCase{"OneBand", 64, 48, 10, 7, 48},
                                           BandCase{"Enlarged", 5, 4, 13, 11, 3},
                                           BandCase{"OneTargetRowOverManyBands", 40, 90, 4, 1, 7},
                                           BandCase{"TallAndNarrow", 3, 997, 1, 13, 64}),
                         [](const auto& info) { return info.param.name; });

TEST(BandScalerTest, GivesNothingUntilEveryRowCame) {
    const Pixels rows(20 * 3, 0xFF102030);
    BandScaler scaler(20, 10, 4, 2);
    // Three of ten rows, fewer than the five that the first of the two target rows covers.
    scaler.add(rows.data(), 3);
    EXPECT_FALSE(scaler.isComplete());
    EXPECT_TRUE(scaler.take().pixels.empty());
    // Rows past the source's height are left out.
    BandScaler over(20, 2, 4, 2);
    // The buffer holds three rows of 20 and the source is declared two high; the extra row must
    // neither fail nor change the 4 x 2 result.
    over.add(rows.data(), 3);
    ASSERT_TRUE(over.isComplete());
    EXPECT_EQ(over.take().pixels, Pixels(8, 0xFF102030));
    // A target without width has no pixels, even after every source row has come.
    BandScaler empty(20, 2, 0, 2);
    empty.add(rows.data(), 2);
    EXPECT_TRUE(empty.take().pixels.empty());
}

} // namespace
} // namespace ferrow::platform::x11
