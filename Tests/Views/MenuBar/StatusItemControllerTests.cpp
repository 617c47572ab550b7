// The status item: its label, tooltip and accessible text per state, and the menu that every
// click builds afresh, with a tray of our own and with Qt's tray where none exists.

#include "Views/MenuBar/StatusItemController.h"

#include "Foundation/Log.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Views/MenuBar/SystemTrayIcon.h"

#include "Tests/Support/ViewTesting.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace ferrow;

namespace {

// Records what the controller sets; popUp runs the test's hook while the "menu is open".
class FakeTray final : public StatusTray {
public:
    bool available = true;
    QString identifier;
    QIcon icon;
    QString toolTip;
    bool visible = true;
    std::function<void()> click;
    // Runs inside popUp(), so for the controller the menu is open until this returns.
    std::function<void(QMenu&)> whileOpen;
    std::vector<QStringList> opened;
    // A QPointer turns null when the menu is destroyed, which lets a test see that the controller
    // kept none.
    QPointer<QMenu> lastMenu;

    bool isAvailable() const override { return available; }
    void setIdentifier(const QString& value) override { identifier = value; }
    void setIcon(const QIcon& value) override { icon = value; }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setVisible(bool value) override { visible = value; }
    bool isVisible() const override { return visible; }
    void setClickHandler(std::function<void()> handler) override { click = std::move(handler); }
    // The texts are copied out because the menu does not outlive the click. They are stored before
    // the hook runs, so a nested popUp() would add its entry after this one.
    void popUp(QMenu& menu) override {
        lastMenu = &menu;
        QStringList texts;
        for (const auto* action : menu.actions())
            texts << action->text();
        opened.push_back(texts);
        if (whileOpen)
            whileOpen(menu);
    }
};

std::unique_ptr<QMenu> menuWith(const QString& text) {
    auto menu = std::make_unique<QMenu>();
    menu->addAction(text);
    return menu;
}

// The text is expected as both tooltip and accessible name. The length is the whole item's: a
// label without a badge is 24 wide and its item 32, and a badge makes the item 12 longer.
struct StateCase {
    MenuBarIconState state;
    const char* text;
    bool badged;
    double length;
};

const std::vector<StateCase> stateCases = {
    {MenuBarIconState::on, "Ferrow is on", false, 32},
    {MenuBarIconState::paused, "Ferrow is paused", false, 32},
    {MenuBarIconState::secureInput, "Ferrow is waiting: a password field has the keyboard", true,
     44},
    {MenuBarIconState::needsAccessibility, "Ferrow needs Accessibility", true, 44},
};

// Indexed by the state's number, so the names must stand in the order of the enum. A new state
// needs a name here, else the read goes past the array.
std::string caseName(const ::testing::TestParamInfo<StateCase>& info) {
    static const char* const names[] = {"On", "Paused", "SecureInput", "NeedsAccessibility"};
    return names[static_cast<int>(info.param.state)];
}

// The most opaque alpha in a column range of the image.
int maxAlpha(const QImage& image, int fromX, int toX) {
    // The end column is exclusive and clipped to the picture, and a range that starts beyond it
    // gives 0: a label without a badge is 48 pixels wide, so a search from 50 finds nothing.
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < toX && x < image.width(); ++x)
            best = std::max(best, qAlpha(image.pixel(x, y)));
    }
    return best;
}

class StatusItemState : public ::testing::TestWithParam<StateCase> {};

TEST_P(StatusItemState, SpeaksTheStateInTooltipAndLabel) {
    const StateCase& row = GetParam();
    auto tray = std::make_unique<FakeTray>();
    // Taken before the tray is moved into the controller, which then owns it; the reference is
    // good for as long as the controller keeps the tray.
    auto& fake = *tray;
    StatusItemController controller(std::move(tray), {}, {});
    controller.update(row.state);

    EXPECT_EQ(fake.toolTip, QString::fromUtf8(row.text));
    EXPECT_EQ(controller.host().accessibleName(), QString::fromUtf8(row.text));
    EXPECT_EQ(controller.host().objectName(), QStringLiteral("menubar.icon"));
    EXPECT_EQ(controller.host().state(), row.state);
    EXPECT_DOUBLE_EQ(controller.length(), row.length);
    EXPECT_GE(controller.length(), 30);
    EXPECT_FALSE(fake.icon.isNull());
}

TEST_P(StatusItemState, LabelDimsTheGlyphAndBadgesOnlyWhereTheStateSaysWhy) {
    const StateCase& row = GetParam();
    const QImage image = MenuBarLabel::pixmap(row.state, Qt::black, 2)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), (MenuBarLabel::fittingSize(row.state) * 2).toSize());

    // Glyph: the first 2 + 20 points; badge: what lies beyond the spacing after it.
    const int glyphAlpha = maxAlpha(image, 0, 22 * 2);
    const int badgeAlpha = maxAlpha(image, 25 * 2, image.width());
    // States other than on dim the glyph to 0.45 x 255 = 114.75, rounded to 115.
    const int expected = row.state == MenuBarIconState::on ? 255 : qRound(0.45 * 255);
    EXPECT_NEAR(glyphAlpha, expected, 8);
    if (row.badged)
        EXPECT_GT(badgeAlpha, 200) << "the badge is drawn at full strength";
    else
        EXPECT_EQ(image.width(), 24 * 2) << "no room is kept for a badge";
}

INSTANTIATE_TEST_SUITE_P(States, StatusItemState, ::testing::ValuesIn(stateCases), caseName);

TEST(StatusItemController, StartsOnWithItsIdentifierAndClickHandler) {
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    StatusItemController controller(std::move(tray), {}, {});
    EXPECT_EQ(controller.host().state(), MenuBarIconState::on);
    EXPECT_EQ(fake.toolTip, QStringLiteral("Ferrow is on"));
    EXPECT_EQ(fake.identifier, QStringLiteral("menubar.ferrow"));
    EXPECT_TRUE(static_cast<bool>(fake.click));
}

// The order matters: whatever onClick changes is in place before the menu is built. The counter in
// the text proves that the second opening is not the first menu shown again.
TEST(StatusItemController, EveryClickCallsOnClickFirstThenBuildsAFreshMenu) {
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    std::vector<std::string> calls;
    int built = 0;
    StatusItemController controller(
        std::move(tray), [&] { calls.push_back("onClick"); },
        [&] {
            calls.push_back("menu");
            return menuWith(QStringLiteral("opening %1").arg(++built));
        });

    fake.click();
    ASSERT_EQ(fake.opened.size(), 1u);
    // No event loop has run since the click, so the menu must be destroyed by the time the handler
    // returns; a deferred deletion would still leave it here.
    EXPECT_TRUE(fake.lastMenu.isNull()) << "no menu stays attached after it closes";
    fake.click();

    EXPECT_EQ(calls, (std::vector<std::string>{"onClick", "menu", "onClick", "menu"}));
    ASSERT_EQ(fake.opened.size(), 2u);
    EXPECT_EQ(fake.opened[0], QStringList{QStringLiteral("opening 1")});
    EXPECT_EQ(fake.opened[1], QStringList{QStringLiteral("opening 2")});
}

TEST(StatusItemController, AClickWhileTheMenuIsOpenOpensNoSecondMenu) {
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    int built = 0;
    StatusItemController controller(std::move(tray), {}, [&] {
        ++built;
        return menuWith(QStringLiteral("entry"));
    });
    int clicksWhileOpen = 0;
    // Clicks again from within popUp(). The counter limits this to one nested click, so a
    // controller that did open a second menu would fail the counts below instead of recursing
    // without end.
    fake.whileOpen = [&](QMenu&) {
        if (clicksWhileOpen++ == 0)
            fake.click();
    };

    fake.click();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(fake.opened.size(), 1u);

    // Keeps the hook quiet for the next opening, since it clicks just at 0. A guard that stayed
    // set after the first menu would leave built at 1.
    clicksWhileOpen = 1;
    fake.click();
    EXPECT_EQ(built, 2) << "the next click after the menu closed opens it again";
}

TEST(StatusItemController, AChoiceMadeInTheMenuReachesItsHandler) {
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    QString chosen;
    StatusItemController controller(std::move(tray), {}, [&] {
        // The action fires while the menu still exists; the menu is also the connection's context,
        // so the connection ends with it.
        auto menu = menuWith(QStringLiteral("Pause Ferrow"));
        QObject::connect(menu->actions().front(), &QAction::triggered, menu.get(),
                         [&chosen] { chosen = QStringLiteral("Pause Ferrow"); });
        return menu;
    });
    fake.whileOpen = [](QMenu& menu) { menu.actions().front()->trigger(); };

    fake.click();
    EXPECT_EQ(chosen, QStringLiteral("Pause Ferrow"));
}

TEST(StatusItemController, NoMenuFromTheProviderOpensNothing) {
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    int clicks = 0;
    // The provider's nullptr becomes an empty unique_ptr, so the controller has to check it before
    // popUp() can take a reference. The click still counts for onClick.
    StatusItemController controller(
        std::move(tray), [&] { ++clicks; }, [] { return nullptr; });
    fake.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(fake.opened.empty());
}

TEST(StatusItemController, AHiddenItemIsStillUpdatedAndReturnsWithTheCurrentState) {
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    StatusItemController controller(std::move(tray), {}, {});
    controller.statusItem().setVisible(false);
    controller.update(MenuBarIconState::needsAccessibility);
    controller.statusItem().setVisible(true);
    EXPECT_TRUE(fake.visible);
    EXPECT_EQ(fake.toolTip, QStringLiteral("Ferrow needs Accessibility"));
}

// The most opaque pixel of the tray's picture, which is the glyph's ink.
QColor iconInk(const QIcon& icon) {
    // ARGB32 holds colours without the alpha multiplied in, so a dimmed glyph still gives its
    // ink's own colour.
    const QImage image =
        icon.pixmap(QSize(32, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
        }
    }
    return QColor::fromRgb(qRed(best), qGreen(best), qBlue(best));
}

// WCAG's relative luminance of an opaque colour.
double luminance(QRgb rgb) {
    // Undoes the sRGB curve before the channels are weighted: 240 becomes about 0.871 and 43 about
    // 0.024, so a grey of 240 has a luminance of about 0.87.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black and white 1.05 / 0.05 = 21, which is why the search for the least contrast starts
// at 21.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The tray's picture drawn over the tray: the least contrast among the glyph's solid pixels
// (its strokes, not their smoothed edges) against the tray's colour.
double glyphContrast(const QIcon& icon, const QColor& tray, QSize slot = QSize(32, 22)) {
    const QImage picture = icon.pixmap(slot).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(tray);
    QPainter(&drawn).drawImage(0, 0, picture);
    // The threshold follows the strongest alpha found and not 255. Where a glyph dimmed to 0.45
    // peaks near 115, pixels from 104 up count as solid; a fixed limit near 255 would find none.
    int strongest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            strongest = std::max(strongest, qAlpha(picture.pixel(x, y)));
    }
    double least = 21;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (strongest > 0 && qAlpha(picture.pixel(x, y)) >= 0.9 * strongest)
                least = std::min(least, contrast(drawn.pixel(x, y), tray.rgb()));
        }
    }
    // A blank picture gives 0, below the limit of 3, so an icon with nothing on it cannot pass.
    return strongest > 0 ? least : 0;
}

// The application's palette is put back after each case, since the service sets it app-wide.
class TrayAppearanceTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(savedPalette_); }

    // The answer given for the desktop's scheme. The callbacks read it when asked, so a change
    // counts from the next refresh().
    std::optional<unsigned> scheme;

private:
    const QPalette savedPalette_ = QApplication::palette();
};

struct TrayCase {
    const char* name;
    // In the rows below 1 is dark, 2 is light, and 0, no preference, counts as light.
    std::optional<unsigned> scheme; // the portal's; none when it does not answer
    QColor platformWindow;          // judged when the portal does not answer
    palem::AppearanceMode appMode;
    QColor tray;
};

void PrintTo(const TrayCase& row, std::ostream* out) {
    *out << row.name;
}

class TrayContrast : public TrayAppearanceTest, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(TrayContrast, TheLabelStandsOutOnTheDesktopsTrayWhateverTheAppsAppearance) {
    const TrayCase& row = GetParam();
    // The platform's colour is set before Appearance is built, since it decides when the scheme is
    // empty and the service later puts its own palette on the application.
    QPalette platform = QApplication::palette();
    platform.setColor(QPalette::Window, row.platformWindow);
    QApplication::setPalette(platform);
    scheme = row.scheme;
    palem::Appearance appearance([this] { return scheme; });
    appearance.setMode(row.appMode);
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    StatusItemController controller(std::move(tray), {}, {});
    // At the item's size, and shrunk into a square tray slot as XEmbed trays do.
    for (const auto& state : stateCases) {
        controller.update(state.state);
        // A limit of 3 leaves dimmed ink little room: black at 0.45 over a tray of 240 gives a
        // grey of 132 with a luminance of about 0.231, and (0.871 + 0.05) / (0.231 + 0.05) is
        // about 3.3.
        for (const QSize slot : {QSize(32, 22), QSize(22, 22)})
            EXPECT_GE(glyphContrast(fake.icon, row.tray, slot), 3.0)
                << state.text << " in " << slot.width() << "x" << slot.height();
    }
}

const QColor lightTray(240, 240, 240);
const QColor darkTray(43, 43, 45);

// Five of the eight rows set the app's mode against the tray, so ink that followed the app would
// fail there. NoPreferenceIsLight has a dark platform under a light tray: 0 is an answer, so the
// palette is not consulted. In the last two rows there is no answer, and the platform's colour
// decides.
const TrayCase trayCases[] = {
    {"LightDesktopAppForcedDark", 2u, lightTray, palem::AppearanceMode::dark, lightTray},
    {"NoPreferenceIsLight", 0u, darkTray, palem::AppearanceMode::dark, lightTray},
    {"DarkDesktopAppForcedLight", 1u, darkTray, palem::AppearanceMode::light, darkTray},
    {"LightDesktopAppLight", 2u, lightTray, palem::AppearanceMode::light, lightTray},
    {"DarkDesktopAppDark", 1u, darkTray, palem::AppearanceMode::dark, darkTray},
    {"DarkDesktopAppSystem", 1u, darkTray, palem::AppearanceMode::system, darkTray},
    {"NoPortalDarkPlatform", std::nullopt, darkTray, palem::AppearanceMode::light, darkTray},
    {"NoPortalLightPlatform", std::nullopt, lightTray, palem::AppearanceMode::dark, lightTray},
};

INSTANTIATE_TEST_SUITE_P(Trays, TrayContrast, ::testing::ValuesIn(trayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayAppearanceTest, TheLabelFollowsTheDesktopsSchemeAtOnceNotTheAppSetting) {
    scheme = 2;
    palem::Appearance appearance([this] { return scheme; });
    appearance.setMode(palem::AppearanceMode::dark);
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    StatusItemController controller(std::move(tray), {}, {});
    EXPECT_LT(iconInk(fake.icon).lightnessF(), 0.2) << "dark ink on the light desktop's tray";

    // The new scheme is seen at refresh(). The test makes no call to update(), so the controller
    // has to redraw the icon on its own.
    scheme = 1;
    appearance.refresh();
    EXPECT_GT(iconInk(fake.icon).lightnessF(), 0.8) << "light ink once the desktop turns dark";

    appearance.setMode(palem::AppearanceMode::light);
    EXPECT_GT(iconInk(fake.icon).lightnessF(), 0.8) << "the app's own setting leaves it";
}

struct ReasonCase {
    QSystemTrayIcon::ActivationReason reason;
    bool opens;
};

class TrayClick : public ::testing::TestWithParam<ReasonCase> {};

// A double click gets no menu of its own, so that it does not open one more after its first click.
// The function is static, so no tray is needed to test the choice.
TEST_P(TrayClick, LeftRightAndMiddleClicksOpenTheMenuADoubleClickNoSecondOne) {
    EXPECT_EQ(SystemTrayIcon::opensMenu(GetParam().reason), GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(Reasons, TrayClick,
                         ::testing::Values(ReasonCase{QSystemTrayIcon::Trigger, true},
                                           ReasonCase{QSystemTrayIcon::Context, true},
                                           ReasonCase{QSystemTrayIcon::MiddleClick, true},
                                           ReasonCase{QSystemTrayIcon::DoubleClick, false},
                                           ReasonCase{QSystemTrayIcon::Unknown, false}));

// The offscreen platform has no tray, like a bare window manager: the app goes on, says so
// once, and its menu still opens.
TEST(StatusItemWithoutTray, RunsLogsOnceAndItsMenuStaysReachable) {
    std::vector<platform::LogEntry> lines;
    // The sink refers to the local vector, so it has to be taken out again before the test
    // returns.
    platform::Log::setSink([&](const platform::LogEntry& entry) { lines.push_back(entry); });
    int built = 0;
    bool shown = false;
    {
        StatusItemController controller(std::make_unique<SystemTrayIcon>(), {}, [&] {
            ++built;
            auto menu = menuWith(QStringLiteral("Quit Ferrow"));
            QMenu* raw = menu.get();
            // popUp() blocks here while the menu is open, so the check and the close come from a
            // timer that fires in the menu's event loop; without the close, clicked() would not
            // return. With the menu as its context, the timer is dropped if the menu goes first.
            QTimer::singleShot(0, raw, [raw, &shown] {
                shown = raw->isVisible();
                raw->close();
            });
            return menu;
        });
        EXPECT_FALSE(controller.statusItem().isAvailable());
        controller.update(MenuBarIconState::paused);
        controller.statusItem().setVisible(true);
        controller.clicked();
    }
    // Done after the controller's scope, so that lines logged while it is torn down are counted
    // too. The single line expected below covers construction, update, show and click together.
    platform::Log::setSink({});

    EXPECT_EQ(built, 1);
    EXPECT_TRUE(shown) << "the menu opens at the pointer when there is no tray";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, platform::LogLevel::info);
}

// For a person to look at: the item as the tray shows it, on a light and a dark panel.
TEST(StatusItemScreenshots, ItemImagesOnLightAndDarkPanels) {
    for (const bool dark : {false, true}) {
        QWidget strip;
        QPalette palette = strip.palette();
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(236, 236, 236));
        strip.setPalette(palette);
        strip.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&strip);
        for (const auto& entry : stateCases) {
            auto* label = new QLabel(&strip);
            // The ink is passed in directly, so these pictures depend on neither a tray nor the
            // desktop's scheme.
            label->setPixmap(
                StatusItemController::itemImage(entry.state, dark ? Qt::white : Qt::black, 2));
            row->addWidget(label);
        }
        strip.adjustSize();
        const QString name =
            dark ? QStringLiteral("StatusItem-dark") : QStringLiteral("StatusItem-light");
        EXPECT_FALSE(ferrow::testing::saveScreenshot(strip, name).isEmpty());
    }
}

} // namespace
