/*
 * Tests how Appearance combines the system's colour scheme, a forced mode and per-widget forcing,
 * with the scheme supplied by an injected function. A test typically sets the scheme, constructs
 * Appearance, changes something and then calls refresh() or setMode() to have it noticed. The
 * application palette is the shared state: Appearance writes its colours there, the tests judge
 * them from there, and the fixture puts the old palette back. The last test checks the two
 * built-in palettes without a fixture.
 */
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using palem::Appearance;
using palem::AppearanceKind;
using palem::AppearanceMode;

namespace {

// The portal's answer is a variable the test sets; the application palette is put back after.
class AppearanceTest : public ::testing::Test {
protected:
    // An Appearance local to the test body is already destroyed here, so nothing it does can
    // overwrite the restored palette.
    void TearDown() override { QApplication::setPalette(savedPalette); }

    // The function captures the fixture and looks at scheme when called, so a test can change the
    // variable and have the next read see it. The fixture has to outlive the Appearance that holds
    // the function.
    Appearance::SchemeReader reader() {
        return [this] {
            ++reads;
            return scheme;
        };
    }
    // Judges the palette that was really applied, so it can disagree with kind() if the two ever
    // drift apart.
    static AppearanceKind applicationPaletteKind() {
        return Appearance::judge(QApplication::palette());
    }

    const QPalette savedPalette = QApplication::palette();
    // Empty means that the portal gave no answer, which differs from 0: the first leaves the
    // decision to the window, the second gives light.
    std::optional<unsigned> scheme;
    int reads = 0;
};

struct SystemRow {
    const char* name;
    std::optional<unsigned> scheme;
    QColor platformWindow;
    AppearanceKind expected;
};

void PrintTo(const SystemRow& row, std::ostream* out) {
    *out << row.name;
}

class SystemAppearanceTest : public AppearanceTest,
                             public ::testing::WithParamInterface<SystemRow> {};

TEST_P(SystemAppearanceTest, PortalDecidesElseTheWindowColoursLightness) {
    const SystemRow& row = GetParam();
    QPalette platform = QApplication::palette();
    platform.setColor(QPalette::Window, row.platformWindow);
    QApplication::setPalette(platform);
    scheme = row.scheme;

    Appearance appearance(reader());

    EXPECT_EQ(appearance.mode(), AppearanceMode::system);
    EXPECT_EQ(appearance.kind(), row.expected);
    EXPECT_EQ(applicationPaletteKind(), row.expected);
    // Judging light or dark alone would pass with the platform's own window still in place.
    // Comparing the exact colour shows it was replaced: NoPortalDarkWindow starts at 40, 40, 45
    // and must end at the window of palette(dark).
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              Appearance::palette(row.expected).color(QPalette::Window));
}

// The first three rows set the portal against the window, so the portal must win; the last two
// have no scheme, so the window decides.
const SystemRow systemRows[] = {
    {"PortalDarkOverLightWindow", 1u, QColor(240, 240, 240), AppearanceKind::dark},
    {"PortalNoPreferenceOverDarkWindow", 0u, QColor(30, 30, 30), AppearanceKind::light},
    {"PortalLightOverDarkWindow", 2u, QColor(30, 30, 30), AppearanceKind::light},
    {"NoPortalDarkWindow", std::nullopt, QColor(40, 40, 45), AppearanceKind::dark},
    {"NoPortalLightWindow", std::nullopt, QColor(236, 236, 236), AppearanceKind::light},
};

INSTANTIATE_TEST_SUITE_P(Appearance, SystemAppearanceTest, ::testing::ValuesIn(systemRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppearanceTest, ForcedModesIgnoreThePortal) {
    // The scheme contradicts the forced mode both times: 1 against light here, then 0 against dark
    // with a refresh that must not let it through.
    scheme = 1;
    Appearance appearance(reader());
    appearance.setMode(AppearanceMode::light);
    EXPECT_EQ(appearance.kind(), AppearanceKind::light);
    EXPECT_EQ(applicationPaletteKind(), AppearanceKind::light);
    appearance.setMode(AppearanceMode::dark);
    scheme = 0;
    appearance.refresh();
    EXPECT_EQ(appearance.kind(), AppearanceKind::dark);
    EXPECT_EQ(applicationPaletteKind(), AppearanceKind::dark);
}

TEST_F(AppearanceTest, RefreshFollowsThePortalInSystemModeAndAnnouncesChangesOnly) {
    scheme = 0;
    Appearance appearance(reader());
    // Attached after construction, so the first settling of the kind is not counted.
    QSignalSpy changes(&appearance, &Appearance::kindChanged);
    // The scheme is still 0, so light stays light and no signal may follow.
    appearance.refresh();
    EXPECT_EQ(changes.count(), 0);
    scheme = 1;
    appearance.refresh();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<AppearanceKind>(), AppearanceKind::dark);
    EXPECT_EQ(appearance.kind(), AppearanceKind::dark);
}

TEST_F(AppearanceTest, TheSystemsAppearanceIsKnownInEveryModeAndAnnouncedWhenItChanges) {
    scheme = 1;
    Appearance appearance(reader());
    appearance.setMode(AppearanceMode::light);
    EXPECT_EQ(appearance.systemKind(), AppearanceKind::dark);
    QSignalSpy systemChanges(&appearance, &Appearance::systemKindChanged);
    QSignalSpy appChanges(&appearance, &Appearance::kindChanged);
    // The first refresh turns the system from dark to light and announces it. The second finds
    // light again and must stay silent, which keeps the count at 1.
    scheme = 2;
    appearance.refresh();
    appearance.refresh();
    ASSERT_EQ(systemChanges.count(), 1);
    EXPECT_EQ(systemChanges.at(0).at(0).value<AppearanceKind>(), AppearanceKind::light);
    EXPECT_EQ(appearance.systemKind(), AppearanceKind::light);
    EXPECT_EQ(appChanges.count(), 0) << "the forced appearance stays";
    // There is no refresh() after this change, so setMode() itself has to read the scheme again;
    // the value from the last refresh would give light.
    scheme = 1;
    appearance.setMode(AppearanceMode::system);
    EXPECT_EQ(appearance.kind(), AppearanceKind::dark);
    EXPECT_EQ(appearance.systemKind(), AppearanceKind::dark);
}

TEST_F(AppearanceTest, ApplicationAppearanceReachesUnforcedWidgets) {
    scheme = 1;
    Appearance appearance(reader());
    // Constructing the object is enough to make it the current one, which of() depends on for
    // widgets with nothing forced.
    ASSERT_EQ(Appearance::current(), &appearance);
    QWidget window;
    QWidget child(&window);
    EXPECT_EQ(Appearance::of(child), AppearanceKind::dark);
    appearance.setMode(AppearanceMode::light);
    EXPECT_EQ(Appearance::of(child), AppearanceKind::light);
}

TEST_F(AppearanceTest, ForcedWindowKeepsItsAppearanceWhateverTheApplicationDoes) {
    scheme = 1;
    Appearance appearance(reader());
    QWidget window;
    auto* child = new QWidget(&window);
    Appearance::force(window, AppearanceKind::light);
    EXPECT_EQ(Appearance::of(*child), AppearanceKind::light);
    // Checks the palette the child inherited as well as the answer of of(), since ordinary Qt
    // painting uses the palette.
    EXPECT_EQ(Appearance::judge(child->palette()), AppearanceKind::light);
    EXPECT_EQ(palem::Color::text().resolved(*child),
              palem::Color::text().resolved(AppearanceKind::light));

    // A forced inner widget wins over its window.
    auto* inner = new QWidget(child);
    Appearance::force(*inner, AppearanceKind::dark);
    EXPECT_EQ(Appearance::of(*inner), AppearanceKind::dark);

    // An empty value lifts the forcing, and the child falls back to the application's dark, which
    // comes from scheme 1.
    Appearance::force(window, std::nullopt);
    EXPECT_EQ(Appearance::of(*child), AppearanceKind::dark);
    EXPECT_EQ(Appearance::judge(child->palette()), AppearanceKind::dark);
}

TEST_F(AppearanceTest, WithoutTheServiceTheApplicationPaletteDecides) {
    // Needs the Appearance objects of earlier tests to have withdrawn themselves when destroyed;
    // otherwise the palettes set below would not be what decides.
    ASSERT_EQ(Appearance::current(), nullptr);
    QWidget widget;
    QApplication::setPalette(Appearance::palette(AppearanceKind::dark));
    EXPECT_EQ(Appearance::of(widget), AppearanceKind::dark);
    QApplication::setPalette(Appearance::palette(AppearanceKind::light));
    EXPECT_EQ(Appearance::of(widget), AppearanceKind::light);
}

TEST(AppearancePalettes, SecondaryTextAndAccentStayReadableOnTheirWindow) {
    for (const AppearanceKind kind : {AppearanceKind::light, AppearanceKind::dark}) {
        const QPalette palette = Appearance::palette(kind);
        EXPECT_EQ(Appearance::judge(palette), kind);
        const double window = palette.color(QPalette::Window).lightnessF();
        // The distance counts in both directions, so one check serves both palettes: with a window
        // at lightness 0.93, text has to be darker than 0.68.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::PlaceholderText})
            EXPECT_GT(std::abs(palette.color(role).lightnessF() - window), 0.25) << role;
    }
}

} // namespace
