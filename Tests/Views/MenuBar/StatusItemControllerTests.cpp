// The status item: its label, tooltip and accessible text per state, and the menu that every
// click builds afresh, with a tray of our own and with Qt's tray where none exists.

#include "Views/MenuBar/StatusItemController.h"

#include "Foundation/Log.h"
#include "Views/MenuBar/SystemTrayIcon.h"

#include "Tests/Support/ViewTesting.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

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
    std::function<void(QMenu&)> whileOpen;
    std::vector<QStringList> opened;
    QPointer<QMenu> lastMenu;

    bool isAvailable() const override { return available; }
    void setIdentifier(const QString& value) override { identifier = value; }
    void setIcon(const QIcon& value) override { icon = value; }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setVisible(bool value) override { visible = value; }
    bool isVisible() const override { return visible; }
    void setClickHandler(std::function<void()> handler) override { click = std::move(handler); }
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

std::string caseName(const ::testing::TestParamInfo<StateCase>& info) {
    static const char* const names[] = {"On", "Paused", "SecureInput", "NeedsAccessibility"};
    return names[static_cast<int>(info.param.state)];
}

// The most opaque alpha in a column range of the image.
int maxAlpha(const QImage& image, int fromX, int toX) {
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
    fake.whileOpen = [&](QMenu&) {
        if (clicksWhileOpen++ == 0)
            fake.click();
    };

    fake.click();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(fake.opened.size(), 1u);

    clicksWhileOpen = 1;
    fake.click();
    EXPECT_EQ(built, 2) << "the next click after the menu closed opens it again";
}

TEST(StatusItemController, AChoiceMadeInTheMenuReachesItsHandler) {
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    QString chosen;
    StatusItemController controller(std::move(tray), {}, [&] {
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

TEST(StatusItemController, TheLabelFollowsAPaletteChangeAtOnce) {
    const QPalette before = QApplication::palette();
    auto tray = std::make_unique<FakeTray>();
    auto& fake = *tray;
    StatusItemController controller(std::move(tray), {}, {});

    QPalette dark = before;
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    const QColor afterDark = iconInk(fake.icon);
    QPalette light = before;
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    const QColor afterLight = iconInk(fake.icon);
    QApplication::setPalette(before);

    EXPECT_EQ(afterDark, QColor(Qt::white));
    EXPECT_EQ(afterLight, QColor(Qt::black));
}

struct ReasonCase {
    QSystemTrayIcon::ActivationReason reason;
    bool opens;
};

class TrayClick : public ::testing::TestWithParam<ReasonCase> {};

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
    platform::Log::setSink([&](const platform::LogEntry& entry) { lines.push_back(entry); });
    int built = 0;
    bool shown = false;
    {
        StatusItemController controller(std::make_unique<SystemTrayIcon>(), {}, [&] {
            ++built;
            auto menu = menuWith(QStringLiteral("Quit Ferrow"));
            QMenu* raw = menu.get();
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
