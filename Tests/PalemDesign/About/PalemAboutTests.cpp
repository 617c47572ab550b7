// The about header, the about page and the animated gradient, on a clock the test moves.
#include "PalemDesign/About/PalemAboutHero.h"

#include "PalemDesign/About/PalemAboutView.h"
#include "PalemDesign/About/PalemAnimatedGradient.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Brand/FerrowMark.h"
#include "PalemDesign/Components/PalemLink.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

using palem::PalemAboutHero;
using palem::PalemAnimatedGradient;

void pump() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

bool near(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A hero in a window of its own, beside a line it must leave alone, on a clock at `now`.
struct HeroHost {
    explicit HeroHost(bool reduceMotion = false) : reduce(reduceMotion) {
        hero = new PalemAboutHero(
            QStringLiteral("Ferrow"), QStringLiteral("Version 2.0 (7)"),
            QStringLiteral("A window switcher that stays predictable and learns where you "
                           "usually go next."),
            {palem::FerrowColor::accentBright(), palem::FerrowColor::accentDeep()},
            new palem::FerrowMarkView(72),
            {.reduceMotion = [this] { return reduce; }, .clock = [this] { return now; }});
        sibling = new palem::PanelLabel(QStringLiteral("Below"), palem::Font::body());
        window.layout()->addWidget(hero);
        window.layout()->addWidget(sibling);
        window.resize(520, window.sizeHint().height());
        window.show();
        pump();
    }
    // Moves the clock and lets one frame run.
    void at(double seconds) {
        now = seconds;
        hero->sweep().advance();
        pump();
    }

    bool reduce;
    double now = 0;
    ferrow::testing::Backdrop window;
    PalemAboutHero* hero;
    palem::PanelLabel* sibling;
};

struct AxisRow {
    const char* name;
    double seconds;
    QPointF start;
    QPointF end;
};

void PrintTo(const AxisRow& row, std::ostream* out) {
    *out << row.name;
}

class HeroDriftTest : public ::testing::TestWithParam<AxisRow> {};

TEST_P(HeroDriftTest, TheAxisDriftsBackAndForthWithoutReduceMotion) {
    HeroHost host;
    EXPECT_TRUE(host.hero->sweep().isRunning());
    host.at(GetParam().seconds);
    EXPECT_TRUE(near(host.hero->gradientStart(), GetParam().start)) << host.hero->gradientStart();
    EXPECT_TRUE(near(host.hero->gradientEnd(), GetParam().end)) << host.hero->gradientEnd();
}

INSTANTIATE_TEST_SUITE_P(Hero, HeroDriftTest,
                         ::testing::Values(AxisRow{"OnScreen", 0, {0, 0}, {1, 1}},
                                           AxisRow{"HalfWay", 3, {0.15, 0}, {0.9, 1}},
                                           AxisRow{"OneSweep", 6, {0.3, 0}, {0.8, 1}},
                                           AxisRow{"BackAtTheCorners", 12, {0, 0}, {1, 1}},
                                           AxisRow{"ForEver", 6 + 12 * 50, {0.3, 0}, {0.8, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hero, ReduceMotionKeepsTheGradientStillFromCornerToCorner) {
    HeroHost host(true);
    EXPECT_FALSE(host.hero->sweep().isRunning()) << "no frame timer at all";
    for (double seconds : {3.0, 6.0, 9.0}) {
        host.at(seconds);
        EXPECT_TRUE(near(host.hero->gradientStart(), {0, 0}));
        EXPECT_TRUE(near(host.hero->gradientEnd(), {1, 1}));
    }
}

// Reduce Motion is read as the hero comes on screen, and only then.
TEST(Hero, ReduceMotionIsReadOnlyWhenComingOnScreen) {
    HeroHost host;
    host.reduce = true;
    host.at(6);
    EXPECT_TRUE(host.hero->sweep().isRunning()) << "switching it while shown changes nothing";
    EXPECT_TRUE(near(host.hero->gradientStart(), {0.3, 0}));

    host.window.hide();
    EXPECT_FALSE(host.hero->sweep().isRunning()) << "a hidden hero draws no frames";
    host.window.show();
    pump();
    EXPECT_FALSE(host.hero->sweep().isRunning()) << "read again on coming back";
    EXPECT_TRUE(near(host.hero->gradientStart(), {0, 0})) << "and still at the corners";
    EXPECT_TRUE(near(host.hero->gradientEnd(), {1, 1}));
}

// A minimised window shows nothing: the sweep rests until the window is restored.
TEST(Hero, MinimisingTheWindowStopsTheFramesAndRestoringStartsThem) {
    HeroHost host;
    ASSERT_TRUE(host.hero->sweep().isRunning());
    host.window.setWindowState(Qt::WindowMinimized);
    pump();
    EXPECT_FALSE(host.hero->sweep().isRunning());
    host.window.setWindowState(Qt::WindowNoState);
    pump();
    EXPECT_TRUE(host.hero->sweep().isRunning());
}

// Each frame repaints the hero alone: neither the window behind it nor its neighbours.
TEST(Hero, AFrameRepaintsOnlyTheHero) {
    HeroHost host;
    PaintCounter heroPaints(*host.hero);
    PaintCounter windowPaints(host.window);
    PaintCounter siblingPaints(*host.sibling);
    host.at(1);
    host.at(2);
    EXPECT_GE(heroPaints.paints, 2);
    EXPECT_EQ(windowPaints.paints, 0);
    EXPECT_EQ(siblingPaints.paints, 0);
}

TEST(Hero, ShowsTheVersionLineAsGivenAndHandsTheMakersPageOn) {
    HeroHost host;
    auto* version = host.hero->findChild<palem::PanelLabel*>(QStringLiteral("about-version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "Version 2.0 (7)");

    auto* link = host.hero->makerLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Palem.app");
    QSignalSpy activated(host.hero, &PalemAboutHero::linkActivated);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://palem.app")));
}

palem::PanelLabel* wrappingLabel(QWidget& root) {
    for (auto* label : root.findChildren<palem::PanelLabel*>())
        if (label->wordWrap())
            return label;
    return nullptr;
}

// The tagline wraps within 300 px with centred lines, and within a narrower hero's room.
TEST(Hero, TheTaglineWrapsWithinItsWidth) {
    HeroHost host;
    auto* tagline = wrappingLabel(*host.hero);
    ASSERT_NE(tagline, nullptr);
    EXPECT_EQ(tagline->width(), 300);
    EXPECT_GE(tagline->height(), 2 * tagline->fontMetrics().lineSpacing()) << "two lines";
    EXPECT_EQ(tagline->geometry().center().x(), host.hero->rect().center().x());
    EXPECT_TRUE(tagline->alignment() & Qt::AlignHCenter);

    host.window.resize(200, host.window.height());
    pump();
    ASSERT_LT(host.hero->width(), 300 + 2 * 20);
    EXPECT_EQ(tagline->width(), host.hero->width() - 2 * 20) << "inside the side padding";
    EXPECT_GE(tagline->height(), 2 * tagline->fontMetrics().lineSpacing());
}

TEST(Hero, Screenshots) {
    HeroHost host(true);
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(host.window, QStringLiteral("PalemAboutHero")));
}

class GradientSweepTest : public ::testing::TestWithParam<AxisRow> {};

// The free-standing gradient flips its whole axis, whatever Reduce Motion says.
TEST_P(GradientSweepTest, FlipsItsAxisInOneSweepAndReturnsInTheNext) {
    double now = 0;
    ferrow::testing::Backdrop window;
    auto* gradient = new PalemAnimatedGradient({Qt::red, Qt::blue}, 2, [&now] { return now; });
    window.layout()->addWidget(gradient);
    window.resize(200, 200);
    window.show();
    pump();
    EXPECT_TRUE(gradient->sweep().isRunning());
    now = GetParam().seconds;
    gradient->sweep().advance();
    EXPECT_TRUE(near(gradient->gradientStart(), GetParam().start)) << gradient->gradientStart();
    EXPECT_TRUE(near(gradient->gradientEnd(), GetParam().end)) << gradient->gradientEnd();
    window.hide();
    EXPECT_FALSE(gradient->sweep().isRunning());
}

INSTANTIATE_TEST_SUITE_P(Gradient, GradientSweepTest,
                         ::testing::Values(AxisRow{"OnScreen", 0, {0, 0}, {1, 1}},
                                           AxisRow{"Flipped", 2, {1, 0}, {0, 1}},
                                           AxisRow{"Returned", 4, {0, 0}, {1, 1}},
                                           AxisRow{"FlippedAgain", 6, {1, 0}, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GradientSweep, AClockThatGoesNowhereUsefulGivesPhaseZero) {
    EXPECT_EQ(palem::PalemGradientSweep::phaseAt(-1, 6), 0);
    EXPECT_EQ(palem::PalemGradientSweep::phaseAt(std::nan(""), 6), 0);
    EXPECT_EQ(palem::PalemGradientSweep::phaseAt(INFINITY, 6), 0);
    EXPECT_EQ(palem::PalemGradientSweep::phaseAt(3, 0), 0);
}

struct BundleRow {
    const char* name;
    QVariant shortVersion;
    QVariant buildNumber;
    QString line;
};

void PrintTo(const BundleRow& row, std::ostream* out) {
    *out << row.name;
}

class AboutViewVersionTest : public ::testing::TestWithParam<BundleRow> {
protected:
    ~AboutViewVersionTest() override {
        qApp->setProperty("CFBundleShortVersionString", QVariant());
        qApp->setProperty("CFBundleVersion", QVariant());
    }
};

TEST_P(AboutViewVersionTest, ReadsTheApplicationsTextValues) {
    qApp->setProperty("CFBundleShortVersionString", GetParam().shortVersion);
    qApp->setProperty("CFBundleVersion", GetParam().buildNumber);
    EXPECT_EQ(palem::PalemAboutView::versionLine(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(AboutView, AboutViewVersionTest,
                         ::testing::Values(BundleRow{"Missing", {}, {}, "Version 1.0.0 (1)"},
                                           BundleRow{"Given", QStringLiteral("3.1"),
                                                     QStringLiteral("88"), "Version 3.1 (88)"},
                                           BundleRow{"ShortVersionAsANumber", 2.5,
                                                     QStringLiteral("4"), "Version 1.0.0 (4)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AboutView, Screenshots) {
    ferrow::testing::Backdrop window;
    auto* view = new palem::PalemAboutView(
        QStringLiteral("Ferrow"),
        QStringLiteral("A window switcher that stays predictable and learns where you usually "
                       "go next."),
        QIcon(palem::SystemSymbol::pixmap("sparkles", Qt::darkMagenta, 96)));
    window.layout()->addWidget(view);
    window.resize(420, 480);
    window.show();
    pump();
    QSignalSpy activated(view, &palem::PalemAboutView::linkActivated);
    auto* link = view->findChild<palem::PalemLink*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "palem.app");
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(window, QStringLiteral("PalemAboutView")));
}

} // namespace
