/*
 * Checks a meter bar by what it reports, what it tells a screen reader and which pixels it paints.
 * A table of fractions runs through two parameterised tests, one for the clamped value and spoken
 * text, one for the length of the fill. Separate tests cover later changes, the track colour,
 * right-to-left layout and screenshots. The drawing checks force the window's appearance before
 * the bar is made and compare grabbed pixels with the colours of that appearance.
 */
#include "Views/Settings/SettingsMeterBar.h"

#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewTesting.h"

#include <QImage>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ferrow::SettingsMeterBar;
using palem::AppearanceKind;

namespace {

constexpr int barWidth = 200;

// One case: the fraction handed to the bar, the value it should keep, and the text it should
// speak. The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
struct MeterRow {
    const char* name;
    double fraction;
    double clamped;
    const char* spoken;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const MeterRow& row, std::ostream* out) {
    *out << row.name;
}

class MeterBar : public ::testing::TestWithParam<MeterRow> {
protected:
    // The bar is a child of the window, which deletes it, so the fixture has no cleanup of its
    // own.
    MeterBar() {
        palem::Appearance::force(window, AppearanceKind::light);
        bar = new SettingsMeterBar(GetParam().fraction, QStringLiteral("Confidence"), &window);
        bar->resize(barWidth, SettingsMeterBar::barHeight);
    }

    // Whether the accent covers the middle of the bar at x.
    bool filledAt(int x) {
        // grab() paints the widget without showing it. The x is used directly as an image pixel,
        // which holds at a device pixel ratio of 1.
        const QImage image = bar->grab().toImage();
        return image.pixelColor(x, SettingsMeterBar::barHeight / 2).rgb() ==
               window.palette().color(QPalette::Highlight).rgb();
    }

    QWidget window;
    SettingsMeterBar* bar;
};

TEST_P(MeterBar, ClampsAndReadsAsAWholePercentage) {
    EXPECT_EQ(bar->fraction(), GetParam().clamped);
    EXPECT_EQ(bar->accessibleName(), "Confidence");
    EXPECT_EQ(bar->accessibleDescription(), GetParam().spoken);
    // percentText() is given the raw fraction, so it has to limit out-of-range and NaN input
    // itself.
    EXPECT_EQ(SettingsMeterBar::percentText(GetParam().fraction), GetParam().spoken);
}

TEST_P(MeterBar, FillsTheFractionFromTheLeadingEdge) {
    // 0.42 of 200 pixels puts the edge at 84, so pixel 80 must be filled and pixel 87 must not.
    // Staying a few pixels off avoids the blended end of the fill. The conditions keep both
    // samples inside the image: a full bar skips the second check, and an empty one skips the
    // first.
    const int edge = int(std::lround(GetParam().clamped * barWidth));
    if (edge >= 4) {
        EXPECT_TRUE(filledAt(edge - 4)) << "inside the fill";
    }
    if (edge <= barWidth - 4) {
        EXPECT_FALSE(filledAt(edge + 3)) << "past the fill";
    }
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Fractions, MeterBar,
                         ::testing::Values(MeterRow{"empty", 0, 0, "0 percent"},
                                           MeterRow{"part", 0.42, 0.42, "42 percent"},
                                           MeterRow{"roundsDown", 0.424, 0.424, "42 percent"},
                                           MeterRow{"full", 1, 1, "100 percent"},
                                           MeterRow{"halfUp", 0.005, 0.005, "1 percent"},
                                           MeterRow{"nearlyFull", 0.994, 0.994, "99 percent"},
                                           MeterRow{"negative", -0.3, 0, "0 percent"},
                                           MeterRow{"overFull", 1.7, 1, "100 percent"},
                                           MeterRow{"notANumber", nan, 0, "0 percent"},
                                           MeterRow{"infinite", infinity, 1, "100 percent"},
                                           MeterRow{"minusInfinite", -infinity, 0, "0 percent"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeterBarUpdates, NewFractionIsReadAndDrawn) {
    QWidget window;
    palem::Appearance::force(window, AppearanceKind::light);
    auto* bar = new SettingsMeterBar(0.1, QStringLiteral("Usage"), &window);
    bar->resize(barWidth, SettingsMeterBar::barHeight);
    bar->setFraction(0.9);
    EXPECT_EQ(bar->accessibleDescription(), "90 percent");
    // The setter must treat NaN as the constructor does, dropping the earlier 0.9 instead of
    // keeping it.
    bar->setFraction(nan);
    EXPECT_EQ(bar->fraction(), 0);
    EXPECT_EQ(bar->accessibleDescription(), "0 percent");
    bar->setLabel(QStringLiteral("Storage"));
    EXPECT_EQ(bar->accessibleName(), "Storage");
    // The height is written as a number here, so a change to barHeight is noticed.
    EXPECT_EQ(bar->height(), 6);
}

// The track and the fill follow the appearance; in a right-to-left layout the fill starts at
// the right.
TEST(MeterBarDrawing, TrackColourAndRightToLeft) {
    for (const AppearanceKind kind : {AppearanceKind::light, AppearanceKind::dark}) {
        QWidget window;
        palem::Appearance::force(window, kind);
        // A quarter of 200 pixels fills 0 to 50, so pixel 20 shows the accent and pixel 150 the
        // track. Mirrored, the fill covers 150 to 200: pixel 180 turns to accent and pixel 20 to
        // track. Row 3 is the middle of the 6 pixel height.
        auto* bar = new SettingsMeterBar(0.25, QStringLiteral("Usage"), &window);
        bar->resize(barWidth, SettingsMeterBar::barHeight);
        const QColor accent = window.palette().color(QPalette::Highlight);
        const QColor track = palem::Color::surfaceTertiary().resolved(kind);
        QImage image = bar->grab().toImage();
        EXPECT_EQ(image.pixelColor(20, 3).rgb(), accent.rgb());
        EXPECT_EQ(image.pixelColor(150, 3).rgb(), track.rgb());

        bar->setLayoutDirection(Qt::RightToLeft);
        image = bar->grab().toImage();
        EXPECT_EQ(image.pixelColor(barWidth - 20, 3).rgb(), accent.rgb());
        EXPECT_EQ(image.pixelColor(20, 3).rgb(), track.rgb());
    }
}

// For a person to look at: the bar at 0, 0.42 and 1, light and dark.
TEST(MeterBarScreenshots, ThreeFractionsLightAndDark) {
    QWidget sheet;
    // The sheet paints its own background, so each saved picture shows the bars on the window
    // colour of its appearance.
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    for (const double fraction : {0.0, 0.42, 1.0})
        column->addWidget(new SettingsMeterBar(fraction, QStringLiteral("Meter"), &sheet));
    sheet.resize(280, 90);
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(sheet, QStringLiteral("SettingsMeterBar"),
                                                  QStringLiteral("fractions")));
}

} // namespace
