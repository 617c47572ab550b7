/*
 * Tests the full-width button and the small destructive one by drawing them in a ControlWindow and
 * reading pixels, geometry and click signals. Each test adds its buttons, shows the host and only
 * then measures, because sizes and colours are settled once the window is laid out. Presses are
 * simulated with the mouse or keyboard. Where the press is animated the test waits for the scale
 * to arrive; where it is immediate the test reads the next grab without waiting, which is itself
 * the check.
 */
#include "PalemDesign/Components/PalemButton.h"
#include "PalemDesign/Components/PalemDestructiveButton.h"
#include "PalemDesign/Components/PalemPressStyle.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/PalemDesign/Components/ControlWindow.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using palem::Color;
using palem::DynamicColor;
using palem::PalemButton;
using palem::PalemButtonVariant;
using palem::PalemDestructiveButton;
using palem::PalemPressStyle;
using palem::testing::ControlWindow;
using palem::testing::near;

namespace {

// True as soon as one pixel comes within 1 of the colour in each channel, alpha aside. Smoothed
// letters have many in-between shades, so a single full-strength pixel is enough. Both ends of the
// area are included and it must lie within the image.
bool holdsColour(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), colour, 1))
                return true;
    return false;
}

// The colours are held as functions, so each test can resolve them against its own button and that
// button's appearance.
struct VariantRow {
    const char* name;
    PalemButtonVariant variant;
    const DynamicColor& (*fill)();
    // None: white.
    const DynamicColor& (*text)();
};

void PrintTo(const VariantRow& row, std::ostream* out) {
    *out << row.name;
}

class PalemButtonColours : public ::testing::TestWithParam<VariantRow> {};

// The fill under the title and the colour of the title's strokes, as drawn.
TEST_P(PalemButtonColours, DrawsTheVariantsFillAndText) {
    const VariantRow& row = GetParam();
    for (const auto kind : {palem::AppearanceKind::light, palem::AppearanceKind::dark}) {
        ControlWindow host;
        // The host starts out light, so the appearance is set here, before the button is added and
        // shown.
        host.force(kind);
        auto* button =
            host.add(new PalemButton(QStringLiteral("Continue"), "", row.variant, nullptr));
        host.show();
        const QColor fill = row.fill().resolved(*button);
        const QColor text = row.text ? row.text().resolved(*button) : QColor(Qt::white);
        // Eight pixels in at half height lies left of the centred title, where only the fill is
        // drawn.
        EXPECT_TRUE(near(host.pixel(*button, {8, button->height() / 2.0}), fill));
        // The title's rectangle is in the button's coordinates but the image shows the whole
        // window, so it is moved over. Rounding outwards keeps the edges of the letters inside.
        const QRect title =
            button->titleRect().toAlignedRect().translated(button->mapTo(&host.widget(), QPoint()));
        const QImage image = host.image();
        EXPECT_TRUE(holdsColour(image, title, text));
        // The strip of the same size just above the title must lack the text colour. Otherwise the
        // match before it could have come from the fill or the surroundings.
        EXPECT_FALSE(holdsColour(image, title.translated(0, -title.height()), text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PalemButtonColours,
    ::testing::Values(VariantRow{"primary", PalemButtonVariant::primary, Color::accent, nullptr},
                      VariantRow{"secondary", PalemButtonVariant::secondary,
                                 Color::surfaceSecondary, Color::text},
                      VariantRow{"destructive", PalemButtonVariant::destructive, Color::danger,
                                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// It takes the full width; its content is centred, the symbol 8 px before the title.
TEST(PalemButton, CentresItsTitleAndSymbolAcrossTheFullWidth) {
    ControlWindow host(360);
    auto* plain =
        host.add(new PalemButton(QStringLiteral("Open Settings"), "", PalemButtonVariant::primary));
    auto* symbol = host.add(
        new PalemButton(QStringLiteral("Open Settings"), "gearshape", PalemButtonVariant::primary));
    host.show();
    // 360 less 16 on each side leaves 328.
    EXPECT_EQ(plain->width(), 360 - 2 * ControlWindow::inset);
    EXPECT_TRUE(plain->symbolRect().isNull());
    const QRectF alone = plain->titleRect();
    // Equal space on both sides means centred; a whole pixel of rounding is allowed.
    EXPECT_NEAR(alone.left(), plain->width() - alone.right(), 1);

    const QRectF glyph = symbol->symbolRect();
    const QRectF title = symbol->titleRect();
    EXPECT_NEAR(title.left() - glyph.right(), 8, 0.01);
    // Symbol, gap and title are centred as one group, so the space before the symbol equals the
    // space after the title.
    EXPECT_NEAR(glyph.left(), symbol->width() - title.right(), 1);
    EXPECT_EQ(glyph.width(), 13);
}

// Held down it shrinks to 97 %, and springs back on release; each activation acts once.
TEST(PalemButton, ShrinksWhilePressedAndActsOncePerActivation) {
    ControlWindow host;
    auto* button =
        host.add(new PalemButton(QStringLiteral("Save"), "", PalemButtonVariant::secondary));
    host.show();
    QSignalSpy actions(button, &PalemButton::clicked);
    // A reference, so each later read of the scale sees the running animation.
    const PalemPressStyle& press = button->pressStyle();
    EXPECT_EQ(press.scale(), 1.0);

    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // The shrinking takes time, so the test waits up to two seconds for the scale to come within
    // 0.002 of its target.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(press.scale() - PalemPressStyle::pressedScale) < 0.002; }, 2000));
    // Holding the button down does not count as an activation; the release does.
    EXPECT_EQ(actions.count(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(actions.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(press.scale() - 1) < 0.002; }, 2000));

    button->setFocus(Qt::TabFocusReason);
    // A press and release of the space bar is the second activation, so the count goes from 1 to
    // 2.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(actions.count(), 2);
}

TEST(PalemDestructiveButton, Is22HighWhateverItsFontAndItsTitleWide) {
    ControlWindow host;
    auto* row = host.add(new QWidget);
    // The row's stretch takes up the spare width, so each button keeps the width its title asks
    // for.
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* button = new PalemDestructiveButton(QStringLiteral("Forget Everything…"));
    auto* large = new PalemDestructiveButton(QStringLiteral("Delete Rule"));
    QFont big = large->font();
    // A 30-pixel font is taller than the button, so a height that followed the font would show
    // here.
    big.setPixelSize(30);
    large->setFont(big);
    line->addWidget(button);
    line->addWidget(large);
    line->addStretch(1);
    host.show();
    for (auto* each : {button, large}) {
        EXPECT_EQ(each->height(), 22);
        // The width is the title's advance in the button's own font plus 20 in all.
        EXPECT_EQ(each->width(), QFontMetrics(each->font()).horizontalAdvance(each->text()) + 20);
    }
}

// Held down it dims at once, and is restored at once on release: no animation in between.
TEST(PalemDestructiveButton, DimsAtOnceWhileHeldDown) {
    ControlWindow host;
    auto* button = host.add(new PalemDestructiveButton(QStringLiteral("Delete Rule")));
    host.show();
    // The button is measured without keyboard focus.
    button->clearFocus();
    // Three pixels from the left edge, before the title starts, so the sample is fill and not
    // text.
    const QPointF edge(3, button->height() / 2.0);
    const QColor surface = Color::surface().resolved(*button);
    // The fill (translucent) over the window, at a strength.
    const auto over = [&](double strength) {
        // Blends each channel by hand. A fill of 200 with alpha 0.2 over 255 gives 244 at strength
        // 1; at strength 0.7 the alpha is 0.14 and the result 247.
        const QColor fill = Color::dangerBackground().resolved(*button);
        const double alpha = fill.alphaF() * strength;
        const auto mix = [&](int top, int under) {
            return int(std::lround(under + (top - under) * alpha));
        };
        return QColor(mix(fill.red(), surface.red()), mix(fill.green(), surface.green()),
                      mix(fill.blue(), surface.blue()));
    };
    const QColor rest = host.pixel(*button, edge);
    EXPECT_TRUE(near(rest, over(1), 3)) << rest << " " << over(1);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Read straight after the press: an animated change would still be close to the resting
    // colour.
    EXPECT_TRUE(near(host.pixel(*button, edge), over(0.7), 3)) << host.pixel(*button, edge);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    // Exact equality, as both grabs draw the same state.
    EXPECT_EQ(host.pixel(*button, edge), rest);
}

// In a sheet, Return is the default button's, never the destructive one's.
TEST(PalemDestructiveButton, ReturnInASheetDoesNotPressIt) {
    QDialog sheet;
    auto* column = new QHBoxLayout(&sheet);
    // The sheet is the parent from the start and this is its only button. A QDialog picks an
    // auto-default button when none is set as default, so an ordinary push button here would be
    // pressed by Return.
    auto* forget = new PalemDestructiveButton(QStringLiteral("Forget Everything…"), &sheet);
    column->addWidget(forget);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QSignalSpy presses(forget, &PalemDestructiveButton::clicked);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(presses.count(), 0);
    EXPECT_FALSE(forget->isDefault());
}

TEST(PalemButtons, Screenshots) {
    // One row for each picture; pressed is false unless given.
    struct State {
        const char* name;
        bool focused;
        bool enabled;
        bool pressed = false;
    };
    for (const State& state :
         {State{"rest", false, true}, State{"focused", true, true}, State{"disabled", false, false},
          State{"pressed", false, true, true}}) {
        ControlWindow host;
        auto* primary = host.add(new PalemButton(QStringLiteral("Continue"), "checkmark.circle",
                                                 PalemButtonVariant::primary));
        host.add(new PalemButton(QStringLiteral("Not Now"), "", PalemButtonVariant::secondary));
        host.add(new PalemButton(QStringLiteral("Reset"), "", PalemButtonVariant::destructive));
        auto* row = host.add(new QWidget);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* destructive = new PalemDestructiveButton(QStringLiteral("Forget Everything…"));
        line->addWidget(destructive);
        line->addStretch(1);
        // Also reaches the destructive button nested in its row, since the search goes through all
        // descendants.
        for (QWidget* each : host.widget().findChildren<QPushButton*>())
            each->setEnabled(state.enabled);
        host.show();
        if (state.focused) {
            primary->setFocus(Qt::TabFocusReason);
        } else {
            // Activating the window may have given a button the focus, so it is taken away for the
            // pictures without it.
            host.widget().setFocus();
            primary->clearFocus();
        }
        // One press at a time: a held button keeps the pointer.
        if (state.pressed) {
            QTest::mousePress(primary, Qt::LeftButton, {}, primary->rect().center());
            // Waits for the full shrink, so the picture does not catch the button halfway.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::abs(primary->pressStyle().scale() - PalemPressStyle::pressedScale) <
                           0.002;
                },
                2000));
        }
        host.save(QStringLiteral("PalemButtons"), QString::fromLatin1(state.name));
        if (state.pressed) {
            QTest::mouseRelease(primary, Qt::LeftButton, {}, primary->rect().center());
            // No wait is needed here, since this button dims at once.
            QTest::mousePress(destructive, Qt::LeftButton, {}, destructive->rect().center());
            host.save(QStringLiteral("PalemDestructiveButton"), QStringLiteral("pressed"));
            QTest::mouseRelease(destructive, Qt::LeftButton, {}, destructive->rect().center());
        }
        // This button's rest and disabled looks are already in the shared pictures, so only focus,
        // which one widget holds at a time, needs another.
        if (state.focused) {
            destructive->setFocus(Qt::TabFocusReason);
            host.save(QStringLiteral("PalemDestructiveButton"), QStringLiteral("focused"));
        }
    }
}

} // namespace
