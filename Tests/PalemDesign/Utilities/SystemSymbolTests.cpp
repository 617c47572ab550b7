/*
 * Checks the symbol table against the loaded symbol font and then the drawing built on it. Each
 * table entry ties a name to a codepoint and a glyph name, and the font has to agree with both.
 * The drawing tests render pixmaps and icons and count or weigh their pixels, without reference
 * images. The last fixture captures log entries to check how unknown names are reported.
 */
#include "Foundation/Log.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Tests/Support/ViewTesting.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>

using palem::SystemSymbol;
using namespace ferrow;

namespace {

// The glyph the symbol font's own ligature for a name shapes to.
std::optional<quint32> ligatureGlyph(const QFont& font, std::string_view glyphName) {
    QTextLayout layout(QString::fromUtf8(glyphName.data(), qsizetype(glyphName.size())), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // A name without a ligature shapes to one glyph per letter, and font fallback can split it
    // into several runs; either way there is no single glyph to return.
    if (runs.size() != 1 || runs.constFirst().glyphIndexes().size() != 1)
        return std::nullopt;
    return runs.constFirst().glyphIndexes().constFirst();
}

// Counts pixels whose colour is (nearly) the given one, and all painted pixels; the faintest
// edge pixels lose their colour to premultiplication and are left out.
std::pair<int, int> paintedPixels(const QImage& image, const QColor& color) {
    int matching = 0;
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Alpha runs to 255, so this drops pixels below roughly an eighth of full cover from
            // both counts.
            if (pixel.alpha() < 32)
                continue;
            ++painted;
            // Allows each channel to be off by at most 2, for rounding.
            if (std::abs(pixel.red() - color.red()) < 3 &&
                std::abs(pixel.green() - color.green()) < 3 &&
                std::abs(pixel.blue() - color.blue()) < 3)
                ++matching;
        }
    return {matching, painted};
}

// Converting to one fixed format lets two results be compared with ==, which also looks at the
// format.
QImage drawn(std::string_view name, const QColor& color) {
    return SystemSymbol::pixmap(name, color, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(SystemSymbols, EveryNameHasItsGlyphInTheSymbolFont) {
    const QFont font = SystemSymbol::font(24);
    ASSERT_FALSE(font.family().isEmpty()) << "the symbol font did not load";
    const QFontMetrics metrics(font);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const SystemSymbol::Entry& entry : SystemSymbol::table()) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(metrics.inFontUcs4(entry.codepoint));
        const QList<quint32> glyphs =
            raw.glyphIndexesForString(QString::fromUcs4(&entry.codepoint, 1));
        // Stops here if the count is wrong, since the next lines take the first element.
        ASSERT_EQ(glyphs.size(), 1);
        // Glyph 0 is the one a font keeps for characters it lacks.
        EXPECT_NE(glyphs.constFirst(), 0u);
        // The codepoint is the glyph the font itself calls by that name.
        EXPECT_EQ(ligatureGlyph(font, entry.glyphName), glyphs.constFirst()) << entry.glyphName;
        EXPECT_EQ(SystemSymbol::codepoint(entry.name), entry.codepoint);
    }
}

TEST(SystemSymbols, TableIsSortedWithoutRepeatsSoEveryNameIsFound) {
    const auto table = SystemSymbol::table();
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    // The order check lets equal neighbours pass, so repeats need this second look; in a sorted
    // table equal names are always adjacent.
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end(),
                                 [](const auto& a, const auto& b) { return a.name == b.name; }),
              table.end());
    EXPECT_EQ(SystemSymbol::codepoint("magnifyingglass"), U'\ue8b6');
    // One letter short of a real name: a prefix must not match.
    EXPECT_EQ(SystemSymbol::codepoint("magnifyingglas"), std::nullopt);
    EXPECT_EQ(SystemSymbol::codepoint(""), std::nullopt);
}

TEST(SystemSymbols, GlyphIsDrawnInTheWantedColourAndCentred) {
    const QColor red(220, 30, 40);
    const QImage image = drawn("xmark", red);
    const auto [matching, painted] = paintedPixels(image, red);
    EXPECT_GT(painted, 40);
    EXPECT_EQ(matching, painted) << "only the tint, so it reads like a template image";
    // A cross is symmetric: its ink is centred in the square.
    double sumX = 0, sumY = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double alpha = image.pixelColor(x, y).alphaF();
            // Weights each pixel by its alpha and adds 0.5 to use its centre, so ink spread evenly
            // over columns 0 to 31 averages exactly 16.
            sumX += alpha * (x + 0.5);
            sumY += alpha * (y + 0.5);
            ink += alpha;
        }
    // The pixmap is 32 px wide and high, so its middle is 16, with one pixel of tolerance.
    EXPECT_NEAR(sumX / ink, 16, 1);
    EXPECT_NEAR(sumY / ink, 16, 1);
}

TEST(SystemSymbols, IconCarriesTheGlyphAtMenuAndTraySizes) {
    const QIcon icon = SystemSymbol::icon("gearshape", Qt::black);
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 22, 32}) {
        const QImage image =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(size, size));
        // A loose lower bound that grows with the size: the 16 px icon needs at least 17 painted
        // pixels.
        EXPECT_GT(paintedPixels(image, Qt::black).second, size) << size;
    }
}

class UnknownSymbolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        platform::Log::setSink([this](const platform::LogEntry& entry) { logs.push_back(entry); });
    }
    void TearDown() override { platform::Log::setSink({}); }

    std::vector<platform::LogEntry> logs;
};

TEST_F(UnknownSymbolTest, DrawsAVisiblePlaceholderAndLogsOnce) {
    const QColor blue(20, 60, 200);
    const QImage first = drawn("no.such.symbol", blue);
    const QImage second = drawn("no.such.symbol", blue);
    EXPECT_GT(paintedPixels(first, blue).second, 60);
    EXPECT_EQ(first, second);
    // Two draws leave one entry. That needs a name which nothing has drawn before this test, as
    // reported names are remembered beyond a single call.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].level, platform::LogLevel::error);
    EXPECT_NE(logs[0].message.find("no.such.symbol"), std::string::npos);

    drawn("another.unknown", blue);
    EXPECT_EQ(logs.size(), 2u) << "each unknown name is reported once";
    EXPECT_NE(first, drawn("xmark", blue)) << "the placeholder is not a real symbol";
}

} // namespace
