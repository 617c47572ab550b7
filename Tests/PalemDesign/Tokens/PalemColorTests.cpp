/*
 * Checks the colour tokens against a table of expected light and dark values. Each row is resolved
 * twice: once from an appearance named directly, and once from a child widget whose window has
 * been forced to that appearance. Separate tests cover the surface colour, which comes from the
 * window's palette instead of fixed numbers, and a window that changes appearance after a token
 * has been fetched. An appearance has to be forced on a window before a colour is resolved through
 * its widgets.
 */
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewTesting.h"

#include <QWidget>
#include <gtest/gtest.h>

using palem::AppearanceKind;
using palem::Color;
using palem::DynamicColor;

namespace {

struct Rgba {
    double red, green, blue, alpha = 1;
};

// Converts channels of 0 to 255 into fractions, while alpha is already a fraction and passes
// through. bytes(235, 66, 61, 0.10) gives about 0.922, 0.259 and 0.239 with alpha 0.10.
Rgba bytes(int red, int green, int blue, double alpha = 1) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

struct ColorRow {
    const char* name;
    // A pointer to the accessor, not a colour, so building the static table calls no token. The
    // call happens inside the test body.
    const DynamicColor& (*token)();
    Rgba light;
    Rgba dark;
};

void PrintTo(const ColorRow& row, std::ostream* out) {
    *out << row.name;
}

const ColorRow colorRows[] = {
    {"text", Color::text, {0.11, 0.11, 0.12}, {0.96, 0.96, 0.97}},
    {"textSecondary", Color::textSecondary, {0.53, 0.53, 0.55}, {0.6, 0.6, 0.62}},
    {"surfaceSecondary", Color::surfaceSecondary, {0.96, 0.96, 0.97}, {0.17, 0.17, 0.18}},
    {"surfaceTertiary", Color::surfaceTertiary, {0.92, 0.92, 0.93}, {0.23, 0.23, 0.24}},
    {"separator", Color::separator, {0.82, 0.82, 0.84, 0.2}, {0.33, 0.33, 0.35, 0.3}},
    {"border", Color::border, {0.82, 0.82, 0.84, 0.4}, {0.33, 0.33, 0.35, 0.5}},
    {"success", Color::success, {0.2, 0.78, 0.35}, {0.2, 0.78, 0.35}},
    {"warning", Color::warning, {0.95, 0.75, 0.2}, {0.95, 0.75, 0.2}},
    {"danger", Color::danger, {0.92, 0.26, 0.24}, {0.92, 0.26, 0.24}},
    {"textSubdued", Color::textSubdued, bytes(99, 99, 102), bytes(174, 174, 178)},
    {"successText", Color::successText, bytes(25, 122, 50), bytes(51, 199, 89)},
    {"warningText", Color::warningText, bytes(138, 97, 0), bytes(242, 191, 51)},
    {"dangerText", Color::dangerText, bytes(185, 28, 28), bytes(255, 157, 151)},
    {"dangerBackground", Color::dangerBackground, bytes(235, 66, 61, 0.10),
     bytes(235, 66, 61, 0.18)},
    {"bannerWarningBackground", Color::bannerWarningBackground, bytes(242, 191, 51, 0.18),
     bytes(242, 191, 51, 0.18)},
    {"bannerDangerBackground", Color::bannerDangerBackground, bytes(235, 66, 61, 0.13),
     bytes(235, 66, 61, 0.13)},
};

// QColor keeps 16 bits a channel.
constexpr double channelTolerance = 1.0 / 65535;

// Exact equality would fail because a channel is rounded to a 16-bit step. For example 0.11 *
// 65535 = 7208.85 is stored as 7209 and reads back as about 0.1100023, well within one step of
// 0.11.
void expectColor(const QColor& actual, const Rgba& expected) {
    EXPECT_NEAR(actual.redF(), expected.red, channelTolerance);
    EXPECT_NEAR(actual.greenF(), expected.green, channelTolerance);
    EXPECT_NEAR(actual.blueF(), expected.blue, channelTolerance);
    EXPECT_NEAR(actual.alphaF(), expected.alpha, channelTolerance);
}

// Two windows forced to each appearance, with a widget inside each: colours resolve from the
// widget that draws them.
class ColorTokenTest : public ::testing::TestWithParam<ColorRow> {
protected:
    // The children already exist here, since member initialisers run before this body, so the
    // appearance is forced on windows that have their contents.
    ColorTokenTest() {
        palem::Appearance::force(lightWindow, AppearanceKind::light);
        palem::Appearance::force(darkWindow, AppearanceKind::dark);
    }

    // The windows come before the children because the child initialisers take their addresses.
    // Each window, as the parent, also deletes its child.
    QWidget lightWindow;
    QWidget darkWindow;
    QWidget* lightChild = new QWidget(&lightWindow);
    QWidget* darkChild = new QWidget(&darkWindow);
};

TEST_P(ColorTokenTest, ResolvesEachFormFromTheAppearance) {
    const ColorRow& row = GetParam();
    expectColor(row.token().resolved(AppearanceKind::light), row.light);
    expectColor(row.token().resolved(AppearanceKind::dark), row.dark);
}

// Both windows are alive at once with opposite appearances, so a result taken from one
// application-wide setting would fail one of the two checks.
TEST_P(ColorTokenTest, ResolvesFromTheDrawingWidgetsWindow) {
    const ColorRow& row = GetParam();
    expectColor(row.token().resolved(*lightChild), row.light);
    expectColor(row.token().resolved(*darkChild), row.dark);
}

INSTANTIATE_TEST_SUITE_P(Palette, ColorTokenTest, ::testing::ValuesIn(colorRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorTokens, SurfaceIsWhateverTheWindowBackgroundIs) {
    QWidget window;
    palem::Appearance::force(window, AppearanceKind::dark);
    EXPECT_EQ(Color::surface().resolved(window),
              palem::Appearance::palette(AppearanceKind::dark).color(QPalette::Window));
    // Changing the Window role on this widget alone must change the resolved surface, which shows
    // that the token reads the widget's current palette and not a stored dark value.
    QPalette custom = window.palette();
    custom.setColor(QPalette::Window, QColor(10, 120, 30));
    window.setPalette(custom);
    EXPECT_EQ(Color::surface().resolved(window), QColor(10, 120, 30));
    EXPECT_NE(Color::surface().resolved(AppearanceKind::light),
              Color::surface().resolved(AppearanceKind::dark));
}

TEST(ColorTokens, WidgetFollowsTheWindowWhenItsAppearanceChanges) {
    QWidget window;
    auto* child = new QWidget(&window);
    palem::Appearance::force(window, AppearanceKind::light);
    // The reference is fetched once and used on both sides of the change, so the token must look
    // up the appearance at each call to resolved() and not keep its first answer.
    const DynamicColor& text = Color::text();
    const QColor light = text.resolved(*child);
    palem::Appearance::force(window, AppearanceKind::dark);
    EXPECT_NE(text.resolved(*child), light);
    expectColor(text.resolved(*child), {0.96, 0.96, 0.97});
}

} // namespace
