// The About pane as the application opens it: the delegate over the simulated desktop with its
// own routing, a fixed date and the build's information dictionary, and links recorded where the
// desktop would open them.
#include "Views/Settings/AboutSettingsView.h"

#include "Engine/Settings/AboutSettingsModel.h"
#include "Helpers/MainBundleInfo.h"
#include "PalemDesign/About/PalemAboutHero.h"
#include "PalemDesign/Components/PalemLink.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/App/AppDelegateScene.h"
#include "Views/Settings/AboutLinkTile.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Shared/AppRouter.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

// Deferred deletions come first and by name, because processEvents does not deliver those posted
// at the current loop level. The three passes that follow let an event that posts another one
// settle. A deletion requested during those passes waits for the next call.
void pump() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class AboutPane : public testing::AppDelegateScene {
protected:
    // Runs before the base fixture is destroyed, so the delegate and any widgets it leaves to
    // deleteLater are gone while the simulated desktop still exists.
    ~AboutPane() override {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the application on the About section through its launch arguments. The onboarding
    // state and the routing choice are set before launch, and a test that changes the desktop,
    // such as reduce motion, does so before calling this.
    void open() {
        storeOnboarded(true);
        usesOwnRouting = true;
        launch({"--open-settings", "--settings-section", "About"});
        settle();
        pump();
    }

    // The downcast is unchecked and relies on open() having asked for the delegate's own routing.
    SettingsWindow* window() { return static_cast<AppRouter&>(delegate->router()).settingsView(); }
    // Looked up afresh on each call, because changing the section drops the pane. The result is
    // null while another section's pane is shown.
    AboutSettingsView* pane() { return qobject_cast<AboutSettingsView*>(window()->shell().pane()); }
    palem::PalemAboutHero& hero() { return pane()->hero(); }
    // A miss is recorded as a non-fatal failure that prints the object name, and null is returned,
    // so the test carries on.
    template <typename T> T* find(const char* name) {
        auto* found = pane()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

// Tests are configured without version values, as a plain `cmake` build is.
TEST_F(AboutPane, ShowsTheDefaultVersionAndTheYearOfTheFixedDate) {
    // The expected text below is the fallback, so a build configured with version values stops
    // here instead of failing on the label.
    ASSERT_TRUE(MainBundleInfo::current().empty());
    open();
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->objectName(), "settings.about");
    EXPECT_EQ(find<palem::PanelLabel>("about-version")->text(), "Version 1.0.0 (1)");
    // The scene's date is 2023-11-14 22:13:20 UTC.
    EXPECT_EQ(find<palem::PanelLabel>("settings.about.copyright")->text(),
              "\u00a9 2023 Palem. All rights reserved.");
}

// The control is a function, not a pointer, because rows are built when the tests are registered,
// long before open() creates any widget.
struct LinkRow {
    const char* name;
    std::function<QAbstractButton*(AboutPane&)> control;
    std::string url;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const LinkRow& row, std::ostream* out) {
    *out << row.name;
}

// The using declarations make the protected helpers public, since the lambdas in the table are not
// members of the fixture.
class AboutLinkTest : public AboutPane, public ::testing::WithParamInterface<LinkRow> {
public:
    using AboutPane::find;
    using AboutPane::hero;
};

// The whole list of opened addresses is compared, so a click that opened its link twice would fail
// as surely as one that opened none.
TEST_P(AboutLinkTest, GoesOutThroughTheOneSeamWithItsAddress) {
    open();
    auto* control = GetParam().control(*this);
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton);
    pump();
    EXPECT_EQ(openedURLs, std::vector<std::string>{GetParam().url});
}

INSTANTIATE_TEST_SUITE_P(
    About, AboutLinkTest,
    ::testing::Values(LinkRow{"Feedback",
                              [](AboutPane& p) {
                                  // The row type is declared before AboutLinkTest and so takes an
                                  // AboutPane. The downcast holds because the parameterised test
                                  // passes itself.
                                  return static_cast<AboutLinkTest&>(p).find<AboutLinkTile>(
                                      "settings.about.feedback");
                              },
                              "mailto:support@palem.app"},
                      LinkRow{"AllApps",
                              [](AboutPane& p) {
                                  return static_cast<AboutLinkTest&>(p).find<AboutLinkTile>(
                                      "settings.about.allApps");
                              },
                              "https://palem.app"},
                      LinkRow{"MakerInTheHeader",
                              [](AboutPane& p) -> QAbstractButton* {
                                  return static_cast<AboutLinkTest&>(p).hero().makerLink();
                              },
                              "https://palem.app"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutPane, TheTilesShareTheRowAndNameThemselves) {
    open();
    auto* feedback = find<AboutLinkTile>("settings.about.feedback");
    auto* allApps = find<AboutLinkTile>("settings.about.allApps");
    ASSERT_TRUE(feedback && allApps);
    EXPECT_EQ(feedback->accessibleName(), "Send Feedback");
    EXPECT_EQ(allApps->accessibleName(), "All Apps");
    EXPECT_EQ(feedback->width(), allApps->width());
    // QRect::right() is the last column inside the rectangle, so a strict comparison is enough to
    // show that the tiles do not overlap.
    EXPECT_LT(feedback->geometry().right(), allApps->geometry().left());
}

// The display service is read through the simulated desktop's accessibility options.
TEST_F(AboutPane, ReduceMotionKeepsTheGradientStill) {
    // Set before the pane exists, so the gradient has to respect it from the first frame.
    harness.desktop.setReduceMotion(true);
    open();
    EXPECT_FALSE(hero().sweep().isRunning()) << "no frame timer runs";
    EXPECT_EQ(hero().gradientStart(), QPointF(0, 0));
    EXPECT_EQ(hero().gradientEnd(), QPointF(1, 1));
}

TEST_F(AboutPane, WithoutReduceMotionTheGradientRunsOnlyWhileThePaneIsShown) {
    open();
    EXPECT_TRUE(hero().sweep().isRunning());
    // QWidget::window() gives the top-level widget, so the pane is hidden through its ancestor and
    // never receives a hide() call of its own.
    auto* shown = window()->window();
    shown->hide();
    pump();
    EXPECT_FALSE(hero().sweep().isRunning()) << "a hidden window draws no frames";
    shown->show();
    pump();
    EXPECT_TRUE(hero().sweep().isRunning());

    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<AboutSettingsView> about = pane();
    window()->shell().setSelection(0);
    pump();
    EXPECT_TRUE(about.isNull()) << "another section drops the pane and its timer";
}

TEST_F(AboutPane, ScrollsWhenTheWindowIsTooShort) {
    open();
    // A second pane over the same models, placed in a 200-pixel-high window of its own. Adding it
    // to the layout hands it to that window, which is destroyed at the end of the test body,
    // before the delegate that provides the models.
    testing::Backdrop shortWindow;
    auto* view = new AboutSettingsView(window()->models().about());
    shortWindow.layout()->addWidget(view);
    shortWindow.resize(520, 200);
    shortWindow.show();
    pump();
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The scroll bar's maximum rises above zero only when the content is taller than the viewport.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(AboutPane, Screenshots) {
    // A still gradient makes the pictures independent of the moment they are taken.
    harness.desktop.setReduceMotion(true);
    open();
    // Lets the events caused by a change of appearance run before the picture is taken.
    auto prepare = [](palem::AppearanceKind) { pump(); };
    EXPECT_TRUE(testing::saveLightAndDark(*window()->window(), QStringLiteral("AboutSettingsView"),
                                          {}, prepare));
}

} // namespace
} // namespace ferrow
