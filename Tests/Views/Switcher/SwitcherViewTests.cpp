/*
 * Checks the switcher view against a real model: its width, its stack of parts, its texts, its
 * repaints and the routes its buttons and keys take. Most tests prepare settings, permissions and
 * a layout on the harness, open a session, then let settle() bring the widget up to date before
 * they look at it. The fixture's view is created on the first settle() and kept, so later steps in
 * a test watch the same widget change. The panel tests build their own harness and put the view
 * inside a SwitcherPanel, because key routing and surface drawing involve the window as well.
 * Layouts stand in for the session's windows, and the harness journal records what the session and
 * buttons asked for, in order.
 */
#include "Views/Switcher/SwitcherView.h"

#include "PalemDesign/Components/PalemBanner.h"
#include "PalemDesign/Components/PalemKeyHintBar.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/Switcher/PanelSamples.h"
#include "Views/Switcher/SwitcherHeader.h"
#include "Views/Switcher/SwitcherLanesBody.h"
#include "Views/Switcher/SwitcherListBody.h"
#include "Views/Switcher/SwitcherPanel.h"
#include "Views/Switcher/WhyCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

namespace ferrow::testing {
namespace {

using ::testing::ElementsAre;

// Shared steps for the tests that use a bare view without a panel. Tests change the harness first
// and call settle(), directly or through show() and openSticky(), before reading the widget.
class SwitcherViewTest : public ::testing::Test {
protected:
    // Declared before the view so that it is destroyed after it: the view is built on this
    // harness's model.
    ViewModelHarness vm;
    // Null until the first settle(), so a test must show something before it dereferences this.
    std::unique_ptr<SwitcherView> view;

    // Brings the widget in line with the model at once instead of waiting for a scheduled refresh.
    // The refresh comes before the resize because sizeHint() has to describe the new content, and
    // the events are processed last so that layout and paint work caused by showing is done when
    // the caller looks.
    void settle() {
        if (!view)
            view = std::make_unique<SwitcherView>(*vm.model);
        view->refreshNow();
        view->resize(view->sizeHint());
        view->show();
        QApplication::processEvents();
    }
    // Writes both settings each time, so leaving out the size puts it back to medium even if an
    // earlier call chose another one.
    void style(SwitcherStyle style, SwitcherSize size = SwitcherSize::medium) {
        vm.change([&](FerrowSettings& s) {
            s.style = style;
            s.size = size;
        });
    }
    // Opens an ordinary, non-sticky session on the layout. The layout must be stored before
    // vm.show(), since that is where the session finds its windows.
    void show(SwitcherLayout layout) {
        vm.h.normal = std::move(layout);
        vm.show();
        settle();
    }
    // The sticky counterpart of show(): the session is opened directly, in the mode where a query
    // can be typed. It reads the same stored layout, so the order matters here too.
    void openSticky(SwitcherLayout layout) {
        vm.h.normal = std::move(layout);
        vm.h.session->openSticky(SwitcherConfig::allWindows());
        settle();
    }
    // The parts shown, top to bottom, by what they are.
    std::vector<std::string> stack() const {
        std::vector<std::string> parts;
        QLayout* column = view->layout();
        for (int i = 0; i < column->count(); ++i) {
            // widget() is null for spacers and nested layouts, which are skipped. isHidden() asks
            // whether the part itself was hidden, so the answer does not depend on the window
            // being on screen.
            QWidget* part = column->itemAt(i)->widget();
            if (!part || part->isHidden())
                continue;
            // Header and footer are recognised by identity, the card and the bodies by class. What
            // remains is reported by object name, which is how the banner and the empty state
            // appear as "switcher.banner" and "switcher.empty".
            if (part == view->header())
                parts.push_back("header");
            else if (part == view->footer())
                parts.push_back("footer");
            else if (dynamic_cast<WhyView*>(part))
                parts.push_back("why");
            else if (dynamic_cast<SwitcherListBody*>(part))
                parts.push_back("list");
            else if (dynamic_cast<SwitcherLanesBody*>(part))
                parts.push_back("lanes");
            else
                parts.push_back(part->objectName().toStdString());
        }
        return parts;
    }
    // Makes the why card appear by holding Option on top of Command. The callers show
    // suggestedFromMail() first, so there is a likely-next item and an app it is suggested from.
    // The probability is stored before the modifiers change, so it is there when the card is
    // filled.
    void explainFirst(double probability) {
        vm.probabilities["com.example.mail>com.example.app1"] = probability;
        const ModifierSet held{ModifierSet::command, ModifierSet::option};
        // The polled key state and the change event are given the same set, so code reading either
        // one sees the same keys held.
        vm.h.keys.modifiers = held;
        vm.h.changeModifiers(held);
        settle();
    }
};

// One likely-next window followed by recent ones, two unless told otherwise, with the source app
// set that a suggestion needs for its explanation.
SwitcherLayout suggestedFromMail(int recent = 2) {
    SwitcherLayout layout = layoutOf({{Lane::likelyNext, 1}, {Lane::recent, recent}});
    layout.fromApp = mail;
    return layout;
}

// One case of the width rule. The name becomes the test's suffix, maxWidth is the limit given to
// the model, and width is the expected result in points.
struct WidthRow {
    std::string name;
    SwitcherStyle style;
    SwitcherSize size;
    double maxWidth;
    std::vector<std::pair<Lane, int>> lanes;
    double width;
};

class SwitcherViewWidths : public SwitcherViewTest,
                           public ::testing::WithParamInterface<WidthRow> {};

TEST_P(SwitcherViewWidths, TheViewDecidesThePanelsWidth) {
    style(GetParam().style, GetParam().size);
    // Set before the view is first created and sized, so the first layout already respects the
    // limit.
    vm.model->setMaxSize(GetParam().maxWidth, 700);
    show(layoutOf(GetParam().lanes));
    // Checks the computed width and then the widget itself, so a right formula that the size hint
    // does not follow still fails.
    EXPECT_DOUBLE_EQ(SwitcherView::panelWidth(*vm.model), GetParam().width);
    EXPECT_EQ(view->width(), static_cast<int>(GetParam().width));
}

// The rows cover the branches of the width rule. A single preview is raised to 520, but with a
// limit of 400 the limit wins over that minimum. In the last row the grid takes 4 * 64 + 3 * 2 +
// 20 = 282 points, and that stays 282: the minimum for lanes does not apply once the items have
// moved to a grid.
INSTANTIATE_TEST_SUITE_P(
    , SwitcherViewWidths,
    ::testing::Values(WidthRow{"ListTakesTheSizesListWidth",
                               SwitcherStyle::list,
                               SwitcherSize::large,
                               1200,
                               {{Lane::recent, 3}},
                               720},
                      WidthRow{"ListIsCappedByTheLimit",
                               SwitcherStyle::list,
                               SwitcherSize::medium,
                               600,
                               {{Lane::recent, 3}},
                               600},
                      WidthRow{"EmptyPreviewsTakeTheListWidthNotAGrid",
                               SwitcherStyle::previews,
                               SwitcherSize::small,
                               1200,
                               {},
                               560},
                      WidthRow{"NarrowLanesAreWidenedTo520",
                               SwitcherStyle::previews,
                               SwitcherSize::medium,
                               1200,
                               {{Lane::recent, 1}},
                               520},
                      WidthRow{"ButNotPastTheLimit",
                               SwitcherStyle::icons,
                               SwitcherSize::medium,
                               400,
                               {{Lane::recent, 2}},
                               400},
                      // Ten small icons need 678 points: the grid has (300 - 20) / 66 = 4 columns.
                      WidthRow{"LanesThatDoNotFitTakeTheGridWidthUnchanged",
                               SwitcherStyle::icons,
                               SwitcherSize::large,
                               300,
                               {{Lane::recent, 10}},
                               4 * 64 + 3 * 2 + 20}),
    [](const auto& info) { return info.param.name; });

TEST_F(SwitcherViewTest, WideLanesTakeTheirOwnWidth) {
    style(SwitcherStyle::previews, SwitcherSize::large);
    show(layoutOf({{Lane::recent, 5}}));
    const double lanes =
        vm.model->metrics().lanesWidth(vm.h.session->layout().sections, SwitcherStyle::previews);
    // Makes sure the sample is really wider than the minimum. Otherwise the next check could not
    // tell the lanes' own width from the widened one.
    ASSERT_GT(lanes, SwitcherView::lanesMinWidth);
    EXPECT_DOUBLE_EQ(SwitcherView::panelWidth(*vm.model), lanes);
}

TEST_F(SwitcherViewTest, StacksTheBannerAndTheWhyCardInOrder) {
    // Previews without Screen Recording: the list style and the previews banner.
    vm.permissions.granted.screenRecording = false;
    show(suggestedFromMail());
    EXPECT_THAT(stack(), ElementsAre("header", "switcher.banner", "list", "footer"));
    explainFirst(0.5);
    EXPECT_THAT(stack(), ElementsAre("header", "switcher.banner", "list", "why", "footer"));

    // Undoes both conditions in one step. With the permission back the previews return as lanes
    // and the banner goes, and with Option released the why card goes too.
    vm.permissions.granted.screenRecording = true;
    vm.h.changeModifiers(ModifierSet::command);
    settle();
    EXPECT_THAT(stack(), ElementsAre("header", "lanes", "footer"));
    // stack() skips hidden parts, so it cannot show whether the accessors still hand out a banner
    // or card. These two checks do.
    EXPECT_EQ(view->banner(), nullptr);
    EXPECT_EQ(view->whyCard(), nullptr);
}

TEST_F(SwitcherViewTest, EmptyLayoutTextsFollowTheState) {
    show(SwitcherLayout{});
    EXPECT_THAT(stack(), ElementsAre("header", "switcher.empty", "footer"));
    // The pointer is used again after the session is cancelled and reopened, so this test also
    // relies on the view keeping one empty-state widget and changing its texts in place.
    auto* empty = view->findChild<SwitcherEmptyState*>("switcher.empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), "No Other Windows");
    EXPECT_EQ(empty->symbol(), "macwindow.on.rectangle");

    vm.h.session->cancel();
    // Nothing typed yet: the texts follow the state, not the query.
    openSticky(SwitcherLayout{});
    EXPECT_EQ(empty->title(), "No Matches");
    EXPECT_EQ(empty->detail(), "No window or tab matches what you typed.");
    EXPECT_EQ(empty->symbol(), "magnifyingglass");
}

TEST_F(SwitcherViewTest, TheBodyIsKeptWhileTheStyleStays) {
    style(SwitcherStyle::list);
    show(layoutOf({{Lane::recent, 3}}));
    // Remembered to compare identity later: a body rebuilt on each refresh would show the same
    // rows but be another widget.
    QWidget* body = view->body();
    ASSERT_NE(dynamic_cast<SwitcherListBody*>(body), nullptr);
    vm.h.session->move(1);
    settle();
    EXPECT_EQ(view->body(), body) << "a selection change updates the body in place";
}

// One case of the footer's leading text. A lead of nullopt means that no text may be shown, which
// is different from an empty one.
struct FooterRow {
    std::string name;
    SwitcherStyle style;
    int recent;
    bool learning;
    std::optional<std::string> lead;
};

class SwitcherViewFooter : public SwitcherViewTest,
                           public ::testing::WithParamInterface<FooterRow> {};

TEST_P(SwitcherViewFooter, LeadIsCompactBelow900) {
    // Large is used for both widths: a large list is at most 720 points wide and so stays under
    // 900, while five large previews go past it.
    style(GetParam().style, SwitcherSize::large);
    SwitcherLayout layout = layoutOf({{Lane::recent, GetParam().recent}});
    layout.isStillLearning = GetParam().learning;
    show(layout);
    EXPECT_EQ(view->footer()->leadingLabel().has_value(), GetParam().lead.has_value());
    if (GetParam().lead) {
        EXPECT_EQ(view->footer()->leadingLabel()->toStdString(), *GetParam().lead)
            << "panel width " << view->width();
    }
    EXPECT_EQ(view->footer()->hints(), vm.model->hints());
}

// The first two rows differ in width and expect the short and the long form of the same message.
// The last row is still learning but has no windows, and expects no lead: emptiness takes
// precedence over learning.
INSTANTIATE_TEST_SUITE_P(
    , SwitcherViewFooter,
    ::testing::Values(
        FooterRow{"NarrowLearning", SwitcherStyle::list, 3, true, "Learning your habits"},
        FooterRow{"WideLearning", SwitcherStyle::previews, 5, true,
                  "Learning your habits \u00b7 suggestions start once Ferrow is sure"},
        FooterRow{"Release", SwitcherStyle::list, 3, false, "Release Alt to switch"},
        FooterRow{"EmptyHasNoLead", SwitcherStyle::list, 0, true, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_F(SwitcherViewTest, StickyFooterHasNoLeadAndTheStickyHints) {
    openSticky(layoutOf({{Lane::recent, 3}}));
    EXPECT_FALSE(view->footer()->leadingLabel().has_value());
    EXPECT_EQ(view->footer()->hints(), vm.model->hints());
    // Stops the test here when there are no hints, because front() on an empty list is undefined.
    ASSERT_FALSE(view->footer()->hints().empty());
    EXPECT_EQ(view->footer()->hints().front().label, "Switch");
}

TEST_F(SwitcherViewTest, SettingsEndsTheSessionAsCancelledThenOpensSettings) {
    show(layoutOf({{Lane::recent, 3}}));
    auto* settings = view->findChild<QAbstractButton*>("switcher.settings");
    ASSERT_NE(settings, nullptr);
    // Drops the entries made by opening the session, so what is found below comes from the click.
    vm.h.journal.clear();
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(vm.h.state(), SwitchSession::State::idle);
    EXPECT_THAT(vm.h.journal, ::testing::IsSupersetOf({"cancelled", "openSettings:-"}));
    // The superset check ignores order, so the positions are compared separately. Both checks are
    // needed: with "openSettings:-" missing, find() would return end() and this comparison alone
    // would still hold.
    EXPECT_LT(std::find(vm.h.journal.begin(), vm.h.journal.end(), "cancelled"),
              std::find(vm.h.journal.begin(), vm.h.journal.end(), "openSettings:-"));
    // A QAbstractButton takes a shortcut by itself when its text contains an ampersand mnemonic,
    // so this guards the label as well as explicit shortcuts.
    EXPECT_TRUE(settings->shortcut().isEmpty());
}

// One reason for a banner. The two flags are the state set before showing, and routed is the
// journal entry its button has to cause.
struct BannerRow {
    std::string name;
    bool screenRecording;
    bool resting;
    std::string message;
    std::string button;
    std::string routed;
};

class SwitcherViewBanners : public SwitcherViewTest,
                            public ::testing::WithParamInterface<BannerRow> {};

TEST_P(SwitcherViewBanners, ButtonActsThroughTheModel) {
    // Both flags are set before the session opens, so the first refresh already picks the banner.
    vm.permissions.granted.screenRecording = GetParam().screenRecording;
    vm.resting = GetParam().resting;
    show(layoutOf({{Lane::recent, 2}}));
    palem::PalemBanner* banner = view->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->objectName(), "switcher.banner");
    EXPECT_EQ(banner->tone(), palem::PalemBannerTone::accent);
    EXPECT_EQ(banner->message().toStdString(), GetParam().message);
    ASSERT_NE(banner->button(), nullptr);
    EXPECT_EQ(banner->button()->text().toStdString(), GetParam().button);
    vm.h.journal.clear();
    banner->button()->click();
    // One element is spelled out as std::string so that both have the same type, which the
    // matcher's initializer list requires.
    EXPECT_THAT(vm.h.journal,
                ::testing::IsSupersetOf({std::string("cancelled"), GetParam().routed}));
    EXPECT_LT(std::find(vm.h.journal.begin(), vm.h.journal.end(), "cancelled"),
              std::find(vm.h.journal.begin(), vm.h.journal.end(), GetParam().routed))
        << "the session ends before the settings open";
}

// The resting row grants Screen Recording, so the previews banner has no reason to appear in its
// place.
INSTANTIATE_TEST_SUITE_P(
    , SwitcherViewBanners,
    ::testing::Values(BannerRow{"PreviewsOff", false, false,
                                "Window previews are off, so this is the list style.",
                                "Allow Previews\u2026", "openScreenRecordingSettings"},
                      BannerRow{"SuggestionsResting", true, true,
                                "Suggestions are resting until they are right more often.",
                                "Review Habits", "openSettings:Learning"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SwitcherViewTest, TheHeightFollowsTheContent) {
    style(SwitcherStyle::list);
    show(suggestedFromMail());
    const int before = view->sizeHint().height();
    explainFirst(0.5);
    ASSERT_NE(view->whyCard(), nullptr);
    // Exact equality also means that the card brings no extra spacing and that the list gives up
    // no room for it: a view 300 high with a card of 80 must ask for 380.
    EXPECT_EQ(view->sizeHint().height(), before + view->whyCard()->sizeHint().height())
        << "the card adds its height";
}

TEST_F(SwitcherViewTest, APartialRepaintDrawsWhatTheWholeFrameHasThere) {
    style(SwitcherStyle::list);
    show(suggestedFromMail());
    // Paints just the given area into an image of that size, with the area's top left corner at
    // the image's origin. This makes the result directly comparable with the same rectangle copied
    // from the full frame.
    const auto rendered = [&](const QRect& area) {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Without the fill, places the view leaves unpainted,
        // such as outside a rounded corner, would differ at random between two renders.
        image.fill(Qt::transparent);
        view->render(&image, {}, QRegion(area));
        return image;
    };
    const QRect bounds = view->rect();
    const QImage whole = rendered(bounds);
    // The hairline: the outermost pixels are not the surface inside them.
    ASSERT_NE(whole.pixel(0, bounds.height() / 2), whole.pixel(4, bounds.height() / 2));
    // Inside, along a side, over a rounded corner (touching the sides or not), and a row across
    // the whole width.
    const std::vector<QRect> areas{
        QRect(bounds.center() - QPoint(40, 10), QSize(80, 20)),
        QRect(0, bounds.height() / 2, 30, 20),
        QRect(bounds.width() - 20, bounds.height() - 20, 20, 20),
        QRect(2, 2, 10, 10),
        QRect(0, bounds.height() / 2 - 12, bounds.width(), 24),
    };
    // A paint routine that derives its outline or corners from the exposed rectangle instead of
    // the whole widget would draw them in the wrong place here.
    for (const QRect& area : areas)
        EXPECT_EQ(rendered(area), whole.copy(area)) << area.x() << "," << area.y();
}

// The layout the session gets once the query grows from "a" to "ab". It must be shorter than six
// rows for the test to mean anything.
struct ShrinkRow {
    std::string name;
    SwitcherLayout narrowed;
};

class SwitcherViewShrinks : public SwitcherViewTest,
                            public ::testing::WithParamInterface<ShrinkRow> {};

TEST_P(SwitcherViewShrinks, AWindowSizedToTheViewFitsAtOnce) {
    style(SwitcherStyle::list);
    vm.h.results["a"] = layoutOf({{Lane::results, 6}});
    vm.h.results["ab"] = GetParam().narrowed;
    openSticky(layoutOf({{Lane::recent, 6}}));
    vm.h.session->setQuery("a");
    settle();
    // The height with six results, the size the view has to shrink from.
    const int tall = view->height();
    vm.h.session->setQuery("ab");
    // settle() is not used here because it processes events, and those could finish a late layout
    // pass before the height is checked.
    view->refreshNow();
    // What a window does when it is sized to its content right after the change.
    view->resize(view->sizeHint());
    // Checked before events run, then compared again after them. A size hint still based on the
    // old rows would fail here or change afterwards.
    EXPECT_LT(view->height(), tall);
    QApplication::processEvents();
    EXPECT_EQ(view->height(), view->sizeHint().height()) << "the size was final at once";
}

// FewerRows keeps the list and removes rows, while NoMatch replaces the list with the empty state,
// so both ways of shrinking are covered.
INSTANTIATE_TEST_SUITE_P(, SwitcherViewShrinks,
                         ::testing::Values(ShrinkRow{"FewerRows", layoutOf({{Lane::results, 2}})},
                                           ShrinkRow{"NoMatch", SwitcherLayout{}}),
                         [](const auto& info) { return info.param.name; });

// In the panel, sticky: letters type into the search field, while Return, Up and Down reach the
// session through the panel's key filter and leave the text alone.
TEST(SwitcherViewInPanel, LettersSearchAndNavigationKeysDriveTheSession) {
    // Declared before the panel, which owns the view, so the view is gone before the model it
    // refers to.
    ViewModelHarness vm;
    vm.h.results["b"] = layoutOf({{Lane::results, 3}});
    SwitcherPanel panel;
    auto content = std::make_unique<SwitcherView>(*vm.model);
    // Taken before ownership moves to the panel, since content is null afterwards.
    SwitcherView* view = content.get();
    panel.setContent(std::move(content));
    panel.setKeyHandler([&](const KeyStroke& stroke) { return vm.h.session->stickyKey(stroke); });
    vm.h.session->openSticky(SwitcherConfig::allWindows());
    view->refreshNow();
    panel.setAllowsKey(true);
    panel.show();
    panel.makeKey();
    // Keyboard focus depends on the window being active, and the window system grants that
    // asynchronously, so the focus check has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QLineEdit* field = view->header()->searchField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->hasFocus());

    // Keys are sent to the window and not to the field. They then take the normal route, past the
    // panel's filter and on to the focused widget, which is the split under test.
    QTest::keyClick(panel.windowHandle(), Qt::Key_B);
    EXPECT_EQ(vm.h.session->query(), "b");
    EXPECT_EQ(vm.h.session->selectedIndex(), 0);
    QTest::keyClick(panel.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(vm.h.session->selectedIndex(), 1);
    QTest::keyClick(panel.windowHandle(), Qt::Key_Up);
    EXPECT_EQ(vm.h.session->selectedIndex(), 0);
    // The field still holds just the letter, so the arrow keys changed the selection without
    // editing the text. With the selection back at 0, Return has to switch to the first window.
    EXPECT_EQ(field->text(), "b");
    vm.h.journal.clear();
    QTest::keyClick(panel.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(vm.h.state(), SwitchSession::State::idle);
    EXPECT_THAT(vm.h.journal, ::testing::Contains("switchTo:w1"));
}

// Builds one recent lane with windows numbered from 1 and alternating apps: for 3 windows, notes
// gets 1 and 3 and browser gets 2.
SwitcherLayout windows(int count) {
    SwitcherLayout layout;
    layout.fromApp = mail;
    LaneSection recent{Lane::recent, "Recent", {}};
    for (int n = 1; n <= count; ++n)
        recent.items.push_back(panelItem(WindowTarget{static_cast<WindowNumber>(n)}, Lane::recent,
                                         n % 2 ? notes : browser, "Window " + std::to_string(n)));
    layout.sections.push_back(std::move(recent));
    return layout;
}

// The colour covering most of the area.
QRgb dominantColour(const QImage& image, const QRect& area) {
    // Counts each colour in the area, which must be non-empty and lie within the image. QRect's
    // bottom() and right() are the last pixels inside it, hence the inclusive loops. On a tie the
    // numerically lowest colour wins, because the map is ordered and the first maximum is taken.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    return std::ranges::max_element(counts, {}, &std::pair<const QRgb, int>::second)->first;
}

// The panel as the screen shows it: without a compositor what is not drawn comes out black,
// with one the desktop shows through.
QImage onBackdrop(const QImage& panel, bool compositing) {
    // Leaves a margin of 20 pixels on each side of the panel, matching the offset it is drawn at.
    QImage screen(panel.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    if (compositing) {
        // The two loops draw stripes 10 pixels wide, blue from 0, 20, 40 and yellow from 10, 30,
        // 50. Together they cover the whole image, which has undefined content until then.
        for (int x = 0; x < screen.width(); x += 20)
            painter.fillRect(x, 0, 10, screen.height(), QColor(0x20, 0x60, 0xC0));
        for (int x = 10; x < screen.width(); x += 20)
            painter.fillRect(x, 0, 10, screen.height(), QColor(0xF0, 0xE0, 0x40));
    } else {
        screen.fill(Qt::black);
    }
    // Drawn with the painter's default blending, so transparent pixels in the panel let the
    // backdrop show.
    painter.drawImage(20, 20, panel);
    return screen;
}

struct SurfaceRow {
    std::string name;
    SwitcherStyle style;
    int windows;
    // The display's limit: narrow, or many windows, leave the lanes for the grid.
    double maxWidth;
    // The body the row must end up with. Lanes and grid are two arrangements of the same widget
    // class, told apart by showsLanes().
    enum class Body { lanes, grid, list } body;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const SurfaceRow& row, std::ostream* out) {
    *out << row.name;
}

// Does not use the view fixture, because each appearance needs its own harness, panel and view.
class SwitcherViewSurface : public ::testing::TestWithParam<SurfaceRow> {};

// Every body, in both appearances, stands on the panel's surface: no pixel inside the rounded
// outline is left undrawn, and the surface is what lies between the tiles and rows.
TEST_P(SwitcherViewSurface, ThePanelStandsOnItsSurfaceInEveryBody) {
    const SurfaceRow& row = GetParam();
    for (const auto kind : {palem::AppearanceKind::light, palem::AppearanceKind::dark}) {
        const std::string appearance = kind == palem::AppearanceKind::dark ? "dark" : "light";
        SCOPED_TRACE(appearance);
        ViewModelHarness vm;
        vm.change([&](FerrowSettings& s) { s.style = row.style; });
        vm.h.normal = windows(row.windows);
        vm.model->setMaxSize(row.maxWidth, 700);
        vm.show();
        SwitcherPanel panel;
        // Forced before the view is created and refreshed, so nothing is first drawn with the
        // other appearance's colours.
        palem::Appearance::force(panel, kind);
        auto content = std::make_unique<SwitcherView>(*vm.model);
        SwitcherView* view = content.get();
        panel.setContent(std::move(content));
        view->refreshNow();
        panel.resize(panel.sizeHint());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QApplication::processEvents();
        // Confirms that the row's window count and limit really lead to the intended body. Without
        // this, a change in metrics could leave the grid untested while the pixel checks still
        // pass.
        if (auto* lanes = dynamic_cast<SwitcherLanesBody*>(view->body()))
            ASSERT_EQ(lanes->showsLanes(), row.body == SurfaceRow::Body::lanes);
        else
            ASSERT_EQ(row.body, SurfaceRow::Body::list);

        // Converted to non-premultiplied ARGB so that the alpha and colour of each pixel can be
        // read directly.
        const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int corner = static_cast<int>(SwitcherView::cornerRadius);
        // Cuts a corner radius off the left and right and one pixel off the top and bottom. The
        // transparent areas outside the rounded corners are thereby excluded from the count.
        const QRect inside = image.rect().adjusted(corner, 1, -corner, -1);
        int undrawn = 0;
        // The comparison adds 1 for each pixel that is not fully opaque, so a half-transparent one
        // counts as undrawn too.
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                undrawn += qAlpha(image.pixel(x, y)) < 255;
        EXPECT_EQ(undrawn, 0) << "pixels the panel leaves undrawn";
        // The body's position is translated to panel coordinates because the image shows the whole
        // panel.
        const QRect body(view->body()->mapTo(&panel, QPoint(0, 0)), view->body()->size());
        // Compares colour without alpha: rgb() and the QColor constructor taking a QRgb both yield
        // an opaque colour.
        EXPECT_EQ(QColor(dominantColour(image, body & inside)),
                  QColor(palem::Color::surfaceSecondary().resolved(*view).rgb()));

        // Saves two pictures for each appearance, named for example
        // "SwitcherPanel-IconGrid-dark-opaque". With seven rows that makes 28.
        for (const bool compositing : {false, true}) {
            QLabel screen;
            screen.setPixmap(QPixmap::fromImage(onBackdrop(image, compositing)));
            screen.resize(screen.pixmap().size());
            saveScreenshot(screen,
                           QString::fromStdString("SwitcherPanel-" + row.name + "-" + appearance +
                                                  (compositing ? "-translucent" : "-opaque")));
        }
    }
}

// The grid is reached in two ways: by many windows, 54 at a limit of 1200, and by a narrow
// display, 8 windows at 500.
INSTANTIATE_TEST_SUITE_P(
    , SwitcherViewSurface,
    ::testing::Values(
        SurfaceRow{"PreviewLanes", SwitcherStyle::previews, 4, 1200, SurfaceRow::Body::lanes},
        SurfaceRow{"PreviewGridOfManyWindows", SwitcherStyle::previews, 54, 1200,
                   SurfaceRow::Body::grid},
        SurfaceRow{"PreviewGridOnANarrowDisplay", SwitcherStyle::previews, 8, 500,
                   SurfaceRow::Body::grid},
        SurfaceRow{"IconLanes", SwitcherStyle::icons, 4, 1200, SurfaceRow::Body::lanes},
        SurfaceRow{"IconGrid", SwitcherStyle::icons, 54, 700, SurfaceRow::Body::grid},
        SurfaceRow{"ShortList", SwitcherStyle::list, 3, 1200, SurfaceRow::Body::list},
        SurfaceRow{"ScrollingList", SwitcherStyle::list, 54, 1200, SurfaceRow::Body::list}),
    [](const auto& info) { return info.param.name; });

// For a person to look at: every style at every size, searching, no match and the banner, in
// light and dark.
TEST_F(SwitcherViewTest, Screenshots) {
    const std::pair<SwitcherStyle, const char*> styles[] = {{SwitcherStyle::previews, "previews"},
                                                            {SwitcherStyle::list, "list"},
                                                            {SwitcherStyle::icons, "icons"}};
    const std::pair<SwitcherSize, const char*> sizes[] = {{SwitcherSize::small, "small"},
                                                          {SwitcherSize::medium, "medium"},
                                                          {SwitcherSize::large, "large"}};
    // Settles again for each appearance so that the view is refreshed and sized under it before
    // the picture is taken. The view must already exist when this is called.
    auto save = [&](const std::string& state) {
        EXPECT_TRUE(saveLightAndDark(*view, QStringLiteral("Switcher"),
                                     QString::fromStdString(state),
                                     [&](palem::AppearanceKind) { settle(); }));
    };
    vm.h.results["ap"] = layoutOf({{Lane::results, 3}});
    for (const auto& [styleValue, styleName] : styles)
        for (const auto& [sizeValue, sizeName] : sizes) {
            // Nine combinations, each in its own session: the settings come before show(), and the
            // cancel at the end lets the next one open afresh.
            style(styleValue, sizeValue);
            SwitcherLayout layout = panelLayout();
            show(layout);
            save(std::string(styleName) + "-" + sizeName);
            vm.h.session->cancel();
        }
    style(SwitcherStyle::previews);
    openSticky(panelLayout());
    // Types into the real field, so the query takes the same path as a user's. The second call
    // appends, giving "apzz", for which no result layout was stored.
    QTest::keyClicks(view->header()->searchField(), QStringLiteral("ap"));
    save("sticky-query");
    QTest::keyClicks(view->header()->searchField(), QStringLiteral("zz"));
    save("no-match");
    vm.h.session->cancel();

    vm.permissions.granted.screenRecording = false;
    show(suggestedFromMail());
    explainFirst(0.42);
    save("banner-why");
    // Restores the permission and releases Option before the session ends, so the harness is not
    // left in the state of the last picture.
    vm.permissions.granted.screenRecording = true;
    vm.h.changeModifiers(ModifierSet::command);
    vm.h.session->cancel();
}

} // namespace
} // namespace ferrow::testing
