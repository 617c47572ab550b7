/*
 * Tests the banner and the HUD through their public getters, their laid-out sizes and their drawn
 * pixels. Banner tests that need a real layout put the banner in a Host, add it first and then
 * call settle(), which sizes and shows the window; the others use a banner on its own. Tables of
 * rows drive the tone and button cases. Expected heights come from font metrics rather than fixed
 * numbers, so they follow the font in use. The screenshot tests at the end write images for a
 * person to judge.
 */
#include "PalemDesign/Components/PalemBanner.h"
#include "PalemDesign/Components/PalemHUD.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewTesting.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using palem::AppearanceKind;
using palem::PalemBanner;
using palem::PalemBannerTone;
using palem::PalemHUD;

namespace {

// Names a tone in failure messages and in the parameter printed for a test.
const char* toneName(PalemBannerTone tone) {
    switch (tone) {
    case PalemBannerTone::warning:
        return "warning";
    case PalemBannerTone::danger:
        return "danger";
    case PalemBannerTone::accent:
        return "accent";
    }
    // Reached only by a value outside the enumerators, so that each path returns a string.
    return "?";
}

// A banner inside a window of one appearance, as wide as the window.
struct Host {
    // The appearance is forced before a banner is added. The height of 10 is a placeholder until
    // settle() works out the real one.
    explicit Host(AppearanceKind kind, int width = 480) {
        palem::Appearance::force(window, kind);
        window.setAutoFillBackground(true);
        column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        window.resize(width, 10);
    }
    // The layout gives the banner to the window as its parent, so the returned reference is good
    // only while this Host lives.
    PalemBanner& add(PalemBanner* banner) {
        column->addWidget(banner);
        return *banner;
    }
    // Call this after the last add() and before reading a size or a visibility. A wrapping message
    // makes the height depend on the width, so the width is kept and the height asked for it. A
    // layout without such a dependency answers -1, and then the size hint is used. Processing
    // events lets pending layout work finish.
    void settle() {
        const int width = window.width();
        const int height = window.heightForWidth(width);
        window.resize(width, height > 0 ? height : window.sizeHint().height());
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    // Owned by the window, which deletes it.
    QVBoxLayout* column;
};

struct ToneRow {
    PalemBannerTone tone;
    const char* symbol;
};

void PrintTo(const ToneRow& row, std::ostream* out) {
    *out << toneName(row.tone);
}

class BannerTone : public ::testing::TestWithParam<ToneRow> {};

// With no symbol given the banner must agree with defaultSystemImage(); a given symbol wins
// whatever the tone.
TEST_P(BannerTone, ShowsTheTonesSymbolUnlessGivenOne) {
    const PalemBanner plain(GetParam().tone, std::nullopt, "Previews are off");
    EXPECT_EQ(plain.symbolName(), GetParam().symbol);
    EXPECT_EQ(palem::defaultSystemImage(GetParam().tone), GetParam().symbol);
    const PalemBanner given(GetParam().tone, QStringLiteral("lock.fill"), "Previews are off");
    EXPECT_EQ(given.symbolName(), "lock.fill");
}

// There is no name generator here, so the tests are numbered 0 to 2 in this order.
INSTANTIATE_TEST_SUITE_P(
    Tones, BannerTone,
    ::testing::Values(ToneRow{PalemBannerTone::warning, "exclamationmark.triangle"},
                      ToneRow{PalemBannerTone::danger, "exclamationmark.triangle"},
                      ToneRow{PalemBannerTone::accent, "info.circle"}));

// Pins the order by index, so that reordering the list is noticed.
TEST(BannerTones, AreListedInOrder) {
    EXPECT_EQ(palem::allBannerTones[0], PalemBannerTone::warning);
    EXPECT_EQ(palem::allBannerTones[1], PalemBannerTone::danger);
    EXPECT_EQ(palem::allBannerTones[2], PalemBannerTone::accent);
}

// Warning and danger tints are their tokens, fixed; the accent one is the window's accent, faint.
TEST(BannerTones, BackgroundsAreFixedExceptTheAccent) {
    QWidget light, dark;
    palem::Appearance::force(light, AppearanceKind::light);
    palem::Appearance::force(dark, AppearanceKind::dark);
    // Pairs a tone with the token it must resolve to; each is then resolved against both windows.
    struct Row {
        PalemBannerTone tone;
        const palem::DynamicColor& token;
    };
    for (const Row& row : {Row{PalemBannerTone::warning, palem::Color::bannerWarningBackground()},
                           Row{PalemBannerTone::danger, palem::Color::bannerDangerBackground()}}) {
        EXPECT_EQ(palem::bannerBackground(row.tone, light), row.token.resolved(light))
            << toneName(row.tone);
        EXPECT_EQ(palem::bannerBackground(row.tone, dark), row.token.resolved(dark))
            << toneName(row.tone);
    }
    // The accent tint must take its colour from each window's own palette, so the expected value
    // is read from there and not from a token.
    for (QWidget* window : {&light, &dark}) {
        const QColor accent = palem::bannerBackground(PalemBannerTone::accent, *window);
        EXPECT_EQ(accent.rgb(), window->palette().color(QPalette::Highlight).rgb());
        // The tolerance is finer than an 8-bit step: an alpha rounded to 36/255 would be 0.1412
        // and fail.
        EXPECT_NEAR(accent.alphaF(), 0.14, 1e-4);
    }
}

// Two inputs, title and action, and whether a button is expected; the four rows cover every
// combination.
struct ButtonRow {
    const char* name;
    bool title;
    bool action;
    bool shown;
};

void PrintTo(const ButtonRow& row, std::ostream* out) {
    *out << row.name;
}

class BannerButton : public ::testing::TestWithParam<ButtonRow> {};

TEST_P(BannerButton, AppearsOnlyWithATitleAndAnAction) {
    // Declared before the host because the action refers to it and the banner holds that action.
    int presses = 0;
    std::optional<QString> title;
    if (GetParam().title)
        title = QStringLiteral("Open Settings");
    // Left empty when the row has no action; an empty function is how the banner is told there is
    // none.
    std::function<void()> action;
    if (GetParam().action)
        action = [&] { ++presses; };
    Host host(AppearanceKind::light);
    PalemBanner& banner = host.add(
        new PalemBanner(PalemBannerTone::warning, std::nullopt, "Previews are off", title, action));
    // The window has to be shown first, since isVisible() is false for a child of a hidden window.
    host.settle();
    EXPECT_EQ(banner.button() != nullptr, GetParam().shown);
    // Looks for the button among the children too, not just through the getter. The count comes
    // first, so that the search result is used only when a button exists.
    EXPECT_EQ(banner.findChildren<QPushButton*>(QString()).size() == 1 &&
                  banner.findChild<QPushButton*>()->isVisible(),
              GetParam().shown);
    if (!GetParam().shown)
        return;
    EXPECT_EQ(banner.button()->text(), "Open Settings");
    // An auto-default button in a dialog could be pressed by Return.
    EXPECT_FALSE(banner.button()->autoDefault());
    QTest::mouseClick(banner.button(), Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BannerButton,
                         ::testing::Values(ButtonRow{"titleAndAction", true, true, true},
                                           ButtonRow{"titleOnly", true, false, false},
                                           ButtonRow{"actionOnly", false, true, false},
                                           ButtonRow{"neither", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt takes a single ampersand in button text as the mark of a shortcut letter and draws a doubled
// one as "&". The stored text therefore differs from the title passed in.
TEST(Banner, ButtonTitleIsShownVerbatim) {
    PalemBanner banner(PalemBannerTone::accent, std::nullopt, "x", QStringLiteral("Find & Fix"),
                       [] {});
    ASSERT_NE(banner.button(), nullptr);
    EXPECT_EQ(banner.button()->text(), "Find && Fix") << "an ampersand is no mnemonic";
}

TEST(Banner, ButtonComesAndGoesWithItsAction) {
    PalemBanner banner(PalemBannerTone::accent, std::nullopt, "Suggestions are resting");
    EXPECT_EQ(banner.button(), nullptr);
    banner.setButton(QStringLiteral("Learning"), [] {});
    ASSERT_NE(banner.button(), nullptr);
    QPushButton* first = banner.button();
    // An empty action removes the button even though a title is given.
    banner.setButton(QStringLiteral("Learning"), {});
    EXPECT_EQ(banner.button(), nullptr);
    banner.setButton(QStringLiteral("Settings"), [] {});
    // Comparing pointers shows that the same widget returns with a new title, so a pointer kept
    // from before still refers to the live button.
    EXPECT_EQ(banner.button(), first) << "the button is reused";
    EXPECT_EQ(first->text(), "Settings");
}

// A long message wraps and the banner grows; the button stays at the trailing end, and the
// banner is as wide as its container whatever the message.
TEST(Banner, LongMessageWrapsAndTheButtonStaysAtTheEnd) {
    const QString longMessage = QStringLiteral(
        "Previews are off because Ferrow has no Screen Recording access. Grant it in the "
        "system settings to see each window as it looks.");
    Host narrow(AppearanceKind::light, 320);
    PalemBanner& wrapped = narrow.add(new PalemBanner(PalemBannerTone::warning, std::nullopt,
                                                      longMessage, QStringLiteral("Open"), [] {}));
    narrow.settle();
    // The same width as the first host, so only the length of the message differs.
    Host wide(AppearanceKind::light, 320);
    PalemBanner& single =
        wide.add(new PalemBanner(PalemBannerTone::warning, std::nullopt, QStringLiteral("Off"),
                                 QStringLiteral("Open"), [] {}));
    wide.settle();

    EXPECT_EQ(wrapped.width(), 320);
    EXPECT_EQ(single.width(), 320);
    EXPECT_GT(wrapped.height(), single.height() + 10) << "the message wraps onto more lines";
    // QRect's right() is the last pixel inside, so + 1 gives the true edge: 320 - 12 = 308 for
    // both banners.
    EXPECT_EQ(wrapped.button()->geometry().right() + 1, 320 - 12);
    EXPECT_EQ(single.button()->geometry().right() + 1, 320 - 12);
    EXPECT_EQ(wrapped.message(), longMessage);
}

TEST(Banner, PaddingAroundAOneLineMessage) {
    Host host(AppearanceKind::light, 400);
    PalemBanner& banner = host.add(new PalemBanner(PalemBannerTone::accent, std::nullopt, "Hi"));
    host.settle();
    // The expected line height is taken from the application font at 12 pixels, rounded up, with 7
    // above and 7 below. A line height of 14.1, for example, gives 15 + 14 = 29.
    QFont twelve = QApplication::font();
    twelve.setPixelSize(12);
    EXPECT_EQ(banner.height(), int(std::ceil(QFontMetricsF(twelve).height())) + 2 * 7);
}

TEST(Banner, ToneChangesTheSymbolInPlace) {
    PalemBanner banner(PalemBannerTone::warning, std::nullopt, "x");
    // Without a symbol of its own the banner follows the tone. A symbol set later overrides that,
    // and clearing it brings back the current tone's symbol, not the one from construction.
    banner.setTone(PalemBannerTone::accent);
    EXPECT_EQ(banner.symbolName(), "info.circle");
    banner.setSystemImage(QStringLiteral("sparkles"));
    EXPECT_EQ(banner.symbolName(), "sparkles");
    banner.setSystemImage(std::nullopt);
    EXPECT_EQ(banner.symbolName(), "info.circle");
}

// ---- HUD

TEST(HUD, IsTheSameInLightAndDark) {
    QImage images[2];
    for (const AppearanceKind kind : {AppearanceKind::light, AppearanceKind::dark}) {
        QWidget window;
        palem::Appearance::force(window, kind);
        auto* hud = new PalemHUD("Copied", QStringLiteral("2 windows"),
                                 QStringLiteral("checkmark.circle"), &window);
        // The comparison indexes the array: false is 0 for light, true is 1 for dark. The image is
        // taken before the window goes out of scope and deletes the HUD.
        images[kind == AppearanceKind::dark] = hud->grab().toImage();
    }
    EXPECT_EQ(images[0], images[1]);
    // The box colour, drawn over nothing.
    const QColor centre = images[0].pixelColor(images[0].width() - 6, images[0].height() / 2);
    // An alpha of 0.92 stored in 8 bits is 235/255, about 0.9216, hence the tolerance.
    EXPECT_NEAR(centre.alphaF(), 0.92, 0.01);
}

TEST(HUD, CaptionAndSymbolAddToTheSingleLine) {
    const PalemHUD bare("Copied");
    const PalemHUD captioned("Copied", QStringLiteral("2 windows"));
    const PalemHUD symbol("Copied", std::nullopt, QStringLiteral("checkmark.circle"));
    // The title's line height at 13 pixels, rounded up, plus 20 in all above and below. The plain
    // HUD then serves as the base: a symbol widens it by 24, and a caption makes it taller.
    QFont thirteen = QApplication::font();
    thirteen.setPixelSize(13);
    EXPECT_EQ(bare.height(), int(std::ceil(QFontMetricsF(thirteen).height())) + 20);
    EXPECT_GT(captioned.height(), bare.height());
    EXPECT_EQ(symbol.width(), bare.width() + 14 + 10);
    EXPECT_EQ(bare.accessibleName(), "Copied");
    // The caption is joined to the title, so a screen reader gets both.
    EXPECT_EQ(captioned.accessibleName(), "Copied, 2 windows");
}

// ---- for a person to look at

TEST(BannerScreenshots, EachToneLightAndDark) {
    Host host(AppearanceKind::light, 520);
    // Host leaves no space between banners; here a gap keeps the three apart in the picture.
    host.column->setSpacing(8);
    host.add(new PalemBanner(PalemBannerTone::warning, std::nullopt,
                             "Previews are off. Allow Screen Recording to see them.",
                             QStringLiteral("Open Settings"), [] {}));
    host.add(new PalemBanner(PalemBannerTone::danger, std::nullopt,
                             "Ferrow cannot read windows without Accessibility access; the "
                             "switcher shows nothing until it is granted in the settings."));
    host.add(new PalemBanner(PalemBannerTone::accent, QStringLiteral("sparkles"),
                             "Suggestions are resting", QStringLiteral("Learning"), [] {}));
    // Settling in the callback lays the window out again and handles pending events for each
    // appearance.
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(host.window, QStringLiteral("PalemBanner"),
                                                  QStringLiteral("tones"),
                                                  [&](AppearanceKind) { host.settle(); }));
}

TEST(HUDScreenshots, LightAndDark) {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // Left alignment keeps the HUD at its own width; without it the column could stretch it across
    // the sheet.
    column->addWidget(new PalemHUD("Copied", QStringLiteral("2 windows"),
                                   QStringLiteral("checkmark.circle"), &sheet),
                      0, Qt::AlignLeft);
    column->addWidget(new PalemHUD("Paused", std::nullopt, std::nullopt, &sheet), 0, Qt::AlignLeft);
    sheet.adjustSize();
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(sheet, QStringLiteral("PalemHUD")));
}

} // namespace
