/*
 * Checks the motion, spacing and shadow tokens, and the switch that selects more legible secondary
 * text. Animations are tested as plain parameters and as the QEasingCurve made from them, which
 * must stay close to the animation's own progress(). Shadows are tested as values and again after
 * being applied to a widget. The contrast tests use a three-level widget tree to show how a
 * setting on an ancestor reaches the widgets inside it.
 */
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Environment/LegibleContrast.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Tokens/PalemShadow.h"
#include "Tests/Support/ViewTesting.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>
#include <gtest/gtest.h>

using palem::Animation;
using palem::PalemShadow;
using palem::Transition;

namespace {

// Springs are described by response and damping, timed curves by duration. The fields that do not
// apply to a row are 0.
struct AnimationRow {
    const char* name;
    const Animation& (*animation)();
    Animation::Curve curve;
    double response;
    double dampingFraction;
    double duration;
};

void PrintTo(const AnimationRow& row, std::ostream* out) {
    *out << row.name;
}

const AnimationRow animationRows[] = {
    {"springSnappy", Animation::springSnappy, Animation::Curve::spring, 0.3, 0.75, 0},
    {"springGentle", Animation::springGentle, Animation::Curve::spring, 0.5, 0.8, 0},
    {"springBouncy", Animation::springBouncy, Animation::Curve::spring, 0.4, 0.6, 0},
    {"fadeQuick", Animation::fadeQuick, Animation::Curve::easeOut, 0, 0, 0.15},
    {"fadeSmooth", Animation::fadeSmooth, Animation::Curve::easeInOut, 0, 0, 0.3},
};

class AnimationTest : public ::testing::TestWithParam<AnimationRow> {};

TEST_P(AnimationTest, HasItsCurveAndParameters) {
    const AnimationRow& row = GetParam();
    const Animation& animation = row.animation();
    EXPECT_EQ(animation.curve, row.curve);
    EXPECT_DOUBLE_EQ(animation.response, row.response);
    EXPECT_DOUBLE_EQ(animation.dampingFraction, row.dampingFraction);
    EXPECT_DOUBLE_EQ(animation.blendDuration, 0);
    // The spring rows carry 0 as duration, so comparing their length would be wrong; the next test
    // just requires it to be positive. For the fades, 0.15 gives 150 and 0.3 gives 300
    // milliseconds.
    if (row.curve != Animation::Curve::spring) {
        EXPECT_EQ(animation.milliseconds(), int(row.duration * 1000));
    }
}

TEST_P(AnimationTest, QtCurveStartsAtZeroAndSettlesAtOne) {
    const Animation& animation = GetParam().animation();
    const QEasingCurve easing = animation.easingCurve();
    EXPECT_NEAR(easing.valueForProgress(0), 0, 1e-3);
    EXPECT_NEAR(easing.valueForProgress(1), 1, 1e-3);
    EXPECT_NEAR(animation.progress(1), 1, 2e-3);
    EXPECT_GT(animation.milliseconds(), 0);
    // The Qt curve is an approximation, so it is compared with progress() at steps of 0.05 and may
    // differ by up to 0.03. The two ends are held to the tighter limits above.
    for (double t = 0.05; t < 1; t += 0.05)
        EXPECT_NEAR(easing.valueForProgress(t), animation.progress(t), 0.03) << t;
}

// Qt 6.4 keeps room for ten segments of a Bezier spline and writes past it with more.
TEST_P(AnimationTest, QtCurveKeepsWithinTenSplineSegments) {
    // toCubicSpline() returns three points for each segment, two control points and an end point,
    // so ten segments make 30 points.
    EXPECT_LE(GetParam().animation().easingCurve().toCubicSpline().size(), 3 * 10);
}

INSTANTIATE_TEST_SUITE_P(Motion, AnimationTest, ::testing::ValuesIn(animationRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Samples the curve at steps of 0.01 and returns how far its highest sample rises above the target
// of 1. A peak of 1.09 gives 0.09, and a curve that stays below 1 gives a negative result.
// Sampling can miss the exact peak slightly, so the result suits comparisons better than exact
// values.
double overshoot(const Animation& animation) {
    double highest = 0;
    for (double t = 0; t <= 1; t += 0.01)
        highest = std::max(highest, animation.progress(t));
    return highest - 1;
}

// The damping fractions are 0.6 for bouncy, 0.75 for snappy and 0.8 for gentle, so overshoot has
// to shrink in that order. The last check requires even the most damped one to pass its target.
TEST(Motion, LessDampedSpringsOvershootFurther) {
    EXPECT_GT(overshoot(Animation::springBouncy()), overshoot(Animation::springSnappy()));
    EXPECT_GT(overshoot(Animation::springSnappy()), overshoot(Animation::springGentle()));
    EXPECT_GT(overshoot(Animation::springGentle()), 0);
}

// The responses compared are 0.3 and 0.5.
TEST(Motion, SpringsSettleLaterTheLongerTheirResponse) {
    EXPECT_LT(Animation::springSnappy().milliseconds(), Animation::springGentle().milliseconds());
}

TEST(Transitions, ScaleFadeAndSlideUp) {
    using Effect = Transition::Effect;
    using Edge = Transition::Edge;
    const Transition scale = Transition::palemScale();
    EXPECT_EQ(scale.insertion, (Effect{0.95, true, Edge::none}));
    EXPECT_EQ(scale.removal, scale.insertion);
    const Transition fade = Transition::palemFade();
    EXPECT_EQ(fade.insertion, (Effect{1, true, Edge::none}));
    EXPECT_EQ(fade.removal, fade.insertion);
    // It leaves towards the edge it came from.
    const Transition slide = Transition::palemSlideUp();
    EXPECT_EQ(slide.insertion, (Effect{1, true, Edge::bottom}));
    EXPECT_EQ(slide.removal, (Effect{1, true, Edge::bottom}));
}

TEST(Metrics, RadiiAndSpacingSteps) {
    EXPECT_EQ(palem::Radius::small, 4);
    EXPECT_EQ(palem::Radius::medium, 8);
    EXPECT_EQ(palem::Radius::large, 12);
    const int steps[] = {palem::Spacing::space2,  palem::Spacing::space4,  palem::Spacing::space8,
                         palem::Spacing::space12, palem::Spacing::space16, palem::Spacing::space20,
                         palem::Spacing::space24};
    // The parentheses matter: they select the iterator-range constructor and give a vector of int.
    // With braces the result would be a vector holding the two pointers.
    EXPECT_EQ(std::vector(std::begin(steps), std::end(steps)),
              (std::vector{2, 4, 8, 12, 16, 20, 24}));
}

struct ShadowRow {
    const char* name;
    const PalemShadow& (*shadow)();
    double opacity;
    double radius;
    double y;
};

void PrintTo(const ShadowRow& row, std::ostream* out) {
    *out << row.name;
}

const ShadowRow shadowRows[] = {
    {"subtle", PalemShadow::subtle, 0.05, 2, 1},
    {"medium", PalemShadow::medium, 0.10, 8, 2},
    {"thumb", PalemShadow::thumb, 0.18, 3, 1},
};

class ShadowTest : public ::testing::TestWithParam<ShadowRow> {};

TEST_P(ShadowTest, IsBlackAtItsOpacityWithItsRadiusAndOffset) {
    const ShadowRow& row = GetParam();
    const PalemShadow& shadow = row.shadow();
    // rgb() leaves out the alpha and reports the colour as opaque, so blackness and opacity can be
    // checked separately.
    EXPECT_EQ(shadow.color.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(shadow.color.alphaF(), row.opacity, 1e-4);
    EXPECT_EQ(shadow.radius, row.radius);
    EXPECT_EQ(shadow.x, 0);
    EXPECT_EQ(shadow.y, row.y);

    QWidget widget;
    palem::palemShadow(widget, shadow);
    // The cast gives null both when no effect was set and when it is of another type, so the
    // assertion has to come before the effect is used.
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(widget.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->color(), shadow.color);
    EXPECT_EQ(effect->offset(), QPointF(0, row.y));
}

INSTANTIATE_TEST_SUITE_P(Shadows, ShadowTest, ::testing::ValuesIn(shadowRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A root window that asks for legible contrast, a pane inside it and a label in the pane.
class LegibleContrastTest : public ::testing::Test {
protected:
    // Fixing the appearance keeps the expected colours independent of the desktop's current theme.
    LegibleContrastTest() { palem::Appearance::force(root, palem::AppearanceKind::light); }

    QColor subdued() const { return palem::Color::textSubdued().resolved(*label); }
    // Read from the label's own palette, so it follows whatever the label inherits from its
    // parents.
    QColor systemSecondary() const { return label->palette().color(QPalette::PlaceholderText); }

    // The root is declared first because the others are created inside it, and it deletes them on
    // destruction.
    QWidget root;
    QWidget* pane = new QWidget(&root);
    QWidget* label = new QWidget(pane);
};

TEST_F(LegibleContrastTest, OutsideAnyRootSecondaryTextIsTheSystemsSecondary) {
    EXPECT_FALSE(palem::legibleContrast(*label));
    EXPECT_EQ(palem::secondaryForeground(*label), systemSecondary());
    // The two colours have to differ, otherwise the remaining tests could not tell which one had
    // been chosen.
    EXPECT_NE(systemSecondary(), subdued());
}

TEST_F(LegibleContrastTest, RootTurnsOnSubduedTextForEverythingInside) {
    // Set on the root alone, yet read on the label two levels down, so the lookup has to pass
    // through a pane that has no setting of its own.
    palem::palemLegibleContrast(root, true);
    EXPECT_TRUE(palem::legibleContrast(*label));
    EXPECT_EQ(palem::secondaryForeground(*label), subdued());
}

TEST_F(LegibleContrastTest, InnerSwitchOffHoldsForItsSubtreeOnly) {
    palem::palemLegibleContrast(root, true);
    // The nearest setting wins: the label meets the pane's false before the root's true. The last
    // line checks that the inner switch has not changed the root itself.
    palem::palemLegibleContrast(*pane, false);
    EXPECT_EQ(palem::secondaryForeground(*label), systemSecondary());
    EXPECT_TRUE(palem::legibleContrast(root));
}

} // namespace
