// The panel follows the session: which states show it, that each change shows or hides it once,
// what it tells the model on the way, and where it goes on which displays.

#include "Views/Switcher/SwitcherController.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Views/Switcher/SwitcherPanel.h"
#include "Views/Switcher/SwitcherView.h"

#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/SessionHarness.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

namespace sp = SwitcherPositioner;
using State = SwitchSession::State;
using testing::SessionHarness;

// Asks for the windows and never answers, so a load stays under way until it is cancelled.
class RecordingProvider final : public ThumbnailProviding {
public:
    // One entry for each request, in order and with repeats, so a second load shows as a larger
    // size.
    std::vector<WindowNumber> asked;
    void thumbnail(WindowNumber window, PixelSize, std::function<void(Thumbnail)>) override {
        asked.push_back(window);
    }
};

// Content of a size the test chooses.
class SizedContent final : public QWidget {
public:
    explicit SizedContent(QSize size) : size_(size) {}
    // updateGeometry announces that the hint changed; a new size_ alone would stay unnoticed until
    // something asked for the hint again.
    void resizeTo(QSize size) {
        size_ = size;
        updateGeometry();
    }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// Counts how often a window is shown and hidden.
class ShowCounter final : public QObject {
public:
    int shows = 0;
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        if (event->type() == QEvent::Hide)
            ++hides;
        // False passes the event on to the window; true would swallow it and change the behaviour
        // under test.
        return false;
    }
};

// The first rectangle is the whole display, the second the visible frame. The reserved strip moves
// the visible top down and takes the same amount off the height, so the bottom edge stays: 0, 0,
// 1440 x 900 with 25 reserved gives 0, 25, 1440 x 875.
sp::Screen screenAt(int x, int y, int width, int height, int reservedTop = 0) {
    return {{double(x), double(y), double(width), double(height)},
            {double(x), double(y + reservedTop), double(width), double(height - reservedTop)}};
}

// Members are public: the rows of the state table drive the fixture.
class SwitcherControllerTest : public ::testing::Test {
public:
    // Three items let a test step the selection forward and back and land on different ones.
    SwitcherControllerTest() {
        permissions.granted.screenRecording = true;
        h.normal = testing::layoutOf({{Lane::recent, 3}});
    }

    // The pointer and the screens are read through callbacks into the fixture, so a test can
    // change either after start() and the controller finds the new value at its next placement.
    void start(bool tracksPointer = true) {
        controller = std::make_unique<SwitcherController>(SwitcherController::Dependencies{
            model, h.queue,
            [this](SwitcherViewModel&) {
                auto content = std::make_unique<SizedContent>(contentSize);
                // The panel takes ownership of the content with the return below. The raw pointer
                // is for resizing it from a test and is good only while that panel lives; the main
                // panel's content comes first, mirrors add theirs after it.
                contents.push_back(content.get());
                return content;
            },
            tracksPointer, [this] { return pointer; }, [this] { return screens; }});
        // Only the main panel is counted; mirrors do not have this filter.
        panel().installEventFilter(&counter);
    }

    SwitcherPanel& panel() { return controller->panel(); }
    // One turn of the main queue, where the controller handles what was announced.
    void turn() { h.queue.runPending(); }
    // Leaves the session showing but does not take the turn in which the controller acts on it, so
    // callers follow with turn(). The modifier is held down first, and the wait carries the
    // session from armed to showing. A failed assertion here leaves this helper, not the calling
    // test.
    void showing() {
        h.keys.modifiers = testing::command;
        h.session->trigger(SwitcherConfig::allWindows());
        h.wait(0.2);
        ASSERT_EQ(h.state(), State::showing);
    }
    // This changes the stored setting alone. A test whose panel is already up moves the selection
    // and takes a turn before it looks at the new place.
    void setPanelDisplay(PanelDisplay display) {
        store.update([&](FerrowSettings& settings) { settings.panelDisplay = display; });
    }

    // Members are built in this order and destroyed in reverse: the harness, store, thumbnails and
    // permissions must exist before the model that is built from them.
    SessionHarness h;
    platform::InMemoryUserDefaults defaults;
    SettingsStore store{defaults};
    RecordingProvider provider;
    ThumbnailStore thumbnails{provider, h.queue};
    testing::FakePermissions permissions;
    int liveWindowReads = 0;
    SwitcherViewModel model{{*h.session,
                             store,
                             thumbnails,
                             permissions,
                             {},
                             [this] {
                                 // The tests need just the number of calls, which stands for the
                                 // number of times the thumbnails were trimmed. The empty optional
                                 // gives no set of windows.
                                 ++liveWindowReads;
                                 return std::optional<std::unordered_set<WindowNumber>>();
                             },
                             {},
                             {},
                             {},
                             {}}};
    QSize contentSize{640, 240};
    std::vector<SizedContent*> contents;
    sp::Point pointer{100, 100};
    std::vector<sp::Screen> screens{screenAt(0, 0, 1440, 900)};
    ShowCounter counter;
    // Declared last so that it is destroyed first, while the model, the queue and the values its
    // callbacks read are still there.
    std::unique_ptr<SwitcherController> controller;
};

TEST_F(SwitcherControllerTest, NewControllerStartsHidden) {
    start();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(controller->mirrors().empty());
    EXPECT_EQ(liveWindowReads, 0) << "a panel never shown was not hidden";
}

// One way to reach a state, and what the panel must look like there. drive leaves the last turn to
// the test and takes turns itself only where an earlier state has to be applied first.
struct StateRow {
    std::string name;
    std::function<void(SwitcherControllerTest&)> drive;
    State state;
    bool visible;
    bool takesKeys;
};

class StateMappingTest : public SwitcherControllerTest,
                         public ::testing::WithParamInterface<StateRow> {};

TEST_P(StateMappingTest, PanelFollowsTheState) {
    const StateRow& row = GetParam();
    start();
    row.drive(*this);
    turn();
    ASSERT_EQ(h.state(), row.state);
    EXPECT_EQ(panel().isVisible(), row.visible);
    // The permission to take keys and the handler for them go together: a panel with one and not
    // the other would fail one of these two checks.
    EXPECT_EQ(panel().allowsKey(), row.takesKeys);
    EXPECT_EQ(panel().hasKeyHandler(), row.takesKeys);
}

INSTANTIATE_TEST_SUITE_P(
    Controller, StateMappingTest,
    ::testing::Values(StateRow{"Armed",
                               [](SwitcherControllerTest& t) {
                                   // There is no wait after the trigger, so the session is still
                                   // armed and the panel must stay down.
                                   t.h.keys.modifiers = testing::command;
                                   t.h.session->trigger(SwitcherConfig::allWindows());
                               },
                               State::armed, false, false},
                      StateRow{"Showing", [](SwitcherControllerTest& t) { t.showing(); },
                               State::showing, true, false},
                      StateRow{"Sticky",
                               [](SwitcherControllerTest& t) {
                                   t.h.session->openSticky(SwitcherConfig::allWindows());
                               },
                               State::sticky, true, true},
                      StateRow{"ShowingThenSticky",
                               [](SwitcherControllerTest& t) {
                                   // The turn after this brings the panel up without keys, so the
                                   // row checks that a visible panel gains them when the session
                                   // turns sticky.
                                   t.showing();
                                   t.turn();
                                   t.h.press(44); // "/": type to search
                               },
                               State::sticky, true, true},
                      StateRow{"StickyThenIdle",
                               [](SwitcherControllerTest& t) {
                                   t.h.session->openSticky(SwitcherConfig::allWindows());
                                   t.turn();
                                   t.h.session->cancel();
                               },
                               State::idle, false, false},
                      StateRow{"ShowingThenCancelled",
                               [](SwitcherControllerTest& t) {
                                   // No turn() is taken before the cancel, unlike in the row
                                   // above, where the panel is up when the session ends.
                                   t.showing();
                                   t.h.session->cancel();
                               },
                               State::idle, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(SwitcherControllerTest, EachChangeShowsOrHidesOnce) {
    start();
    showing();
    turn();
    EXPECT_EQ(counter.shows, 1);
    // One load, which asks for a few windows at once.
    const std::size_t asked = provider.asked.size();
    EXPECT_GT(asked, 0u) << "thumbnails are loaded when the panel comes up";
    EXPECT_TRUE(thumbnails.isLoading());

    // Selection moves and a change to sticky keep the panel up without showing it again.
    h.session->move(1);
    turn();
    h.session->move(1);
    h.session->move(-1);
    turn();
    EXPECT_EQ(counter.shows, 1);
    // The provider keeps every request it gets, so an equal count proves that moving the selection
    // started no new load.
    EXPECT_EQ(provider.asked.size(), asked);

    h.session->cancel();
    turn();
    EXPECT_EQ(counter.hides, 1);
    EXPECT_FALSE(thumbnails.isLoading()) << "hiding stops the load";
    EXPECT_EQ(liveWindowReads, 1) << "hiding trims the thumbnails once";
    // A later announcement while hidden neither shows nor hides.
    h.session->rebuildLayout();
    // The session is idle here, so this turn handles an announcement that leaves the panel as it
    // is: hidden, with nothing to trim again.
    turn();
    EXPECT_EQ(counter.shows, 1);
    EXPECT_EQ(counter.hides, 1);
    EXPECT_EQ(liveWindowReads, 1);
}

TEST_F(SwitcherControllerTest, StateFlappingWithinOneTurnDoesNothing) {
    start();
    // Four changes are made before the queue runs once. The session ends up where it began, so the
    // controller must compare the final state with what the panel shows instead of replaying each
    // change.
    h.session->openSticky(SwitcherConfig::allWindows());
    h.session->cancel();
    h.session->openSticky(SwitcherConfig::allWindows());
    h.session->panelLostKey();
    turn();
    EXPECT_EQ(counter.shows, 0);
    EXPECT_EQ(counter.hides, 0);
    EXPECT_TRUE(provider.asked.empty());
    EXPECT_EQ(liveWindowReads, 0);
}

TEST_F(SwitcherControllerTest, ShowingRecordsThePointerOnlyWhenTracked) {
    // Both rounds share one model. The tracked round runs first, so the second also proves that
    // its recorded point does not linger when tracking is off.
    for (const bool tracks : {true, false}) {
        SCOPED_TRACE(tracks);
        start(tracks);
        pointer = {300, 400};
        h.session->openSticky(SwitcherConfig::allWindows());
        turn();
        // The pointer moves while the panel is up, and the selection change causes another turn;
        // the point recorded at the show must survive both.
        pointer = {500, 600};
        h.session->move(1);
        turn();
        const auto expected = tracks ? std::optional(sp::Point{300, 400}) : std::nullopt;
        EXPECT_EQ(model.pointerAtShow(), expected) << "recorded when ordered front, not later";
        h.session->cancel();
        turn();
        // The old controller goes before start() builds the next. Assigning over it would build
        // the new one first, and both would be attached to the same session for a moment.
        controller.reset();
    }
}

TEST_F(SwitcherControllerTest, PlacementWritesLimitsAndSitsAboveTheMiddle) {
    screens = {screenAt(0, 0, 1440, 900, 25)};
    start();
    showing();
    turn();
    // The limits come from the visible frame: 1440 less 80 is 1360, and four fifths of 875 is 700.
    // The full height of 900 would have given 720.
    EXPECT_EQ(model.maxWidth(), 1360);
    EXPECT_EQ(model.maxHeight(), 700);
    // Visible frame 0,25 1440 x 875: centre 462.5, lifted by 52.5.
    EXPECT_EQ(panel().geometry(), QRect(400, 290, 640, 240));
}

TEST_F(SwitcherControllerTest, VisiblePanelIsMeasuredAgainOneTurnAfterAChange) {
    start();
    showing();
    turn();
    ASSERT_EQ(panel().size(), QSize(640, 240));

    contents.front()->resizeTo({800, 300});
    h.session->move(1);
    // The move is only announced so far; the controller measures and places when the queue runs,
    // by which time the content has its new size.
    EXPECT_EQ(panel().size(), QSize(640, 240)) << "placed before the change was applied";
    turn();
    // The panel's middle lies at 396 on this display, 54 above the centre at 450. Half of 300 off
    // that gives 246, and (1440 - 800) / 2 gives 320.
    EXPECT_EQ(panel().geometry(), QRect(320, 246, 800, 300));

    // Hidden, it is left alone.
    h.session->cancel();
    turn();
    contents.front()->resizeTo({400, 200});
    h.session->rebuildLayout();
    turn();
    EXPECT_EQ(panel().size(), QSize(800, 300));
}

// The content may settle on its size after the placement's turn: the panel follows it.
TEST_F(SwitcherControllerTest, ContentThatChangesSizeLaterIsPlacedAgain) {
    start();
    showing();
    turn();
    ASSERT_EQ(panel().size(), QSize(640, 240));
    contents.front()->resizeTo({800, 300});
    // This delivers the layout request that the new size hint posted. The main queue is not run
    // and the session has not changed, so the placement can come only from the content itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel().geometry(), QRect(320, 246, 800, 300));

    h.session->cancel();
    turn();
    contents.front()->resizeTo({400, 200});
    QCoreApplication::processEvents();
    EXPECT_EQ(panel().size(), QSize(800, 300)) << "a hidden panel is left alone";
}

TEST_F(SwitcherControllerTest, PanelGoesToTheDisplayTheSettingsAskFor) {
    screens = {screenAt(0, 0, 1440, 900), screenAt(1440, 0, 1920, 1080)};
    // The second display spans 1440 to 3360 across, so x = 2000 lies on it.
    pointer = {2000, 500};
    start();
    showing();
    turn();
    // Across, 1440 + (1920 - 640) / 2 = 2080. Down, the centre 540 is lifted by 64.8 and half the
    // panel's height taken off, which leaves 355.2.
    EXPECT_EQ(panel().geometry(), QRect(2080, 355, 640, 240)) << "on the pointer's display";

    setPanelDisplay(PanelDisplay::mainDisplay);
    h.session->move(1);
    turn();
    // The pointer has not moved from the second display, so the setting alone brings the panel to
    // the first screen in the list.
    EXPECT_EQ(panel().geometry(), QRect(400, 276, 640, 240)) << "on the main display";
    EXPECT_TRUE(controller->mirrors().empty());
}

TEST_F(SwitcherControllerTest, AllDisplaysMirrorsComeAndGoWithTheScreens) {
    setPanelDisplay(PanelDisplay::allDisplays);
    screens = {screenAt(0, 0, 1440, 900), screenAt(1440, 0, 1920, 1080),
               screenAt(-1280, 0, 1280, 1024)};
    // This point lies on the third display, which therefore gets the main panel while the other
    // two get mirrors.
    pointer = {-600, 500};
    start();
    showing();
    turn();
    // The smallest display sets the limits for all.
    EXPECT_EQ(model.maxWidth(), 1200);
    // Each limit is the smallest on its own axis, not both from one display: the width is 1280 -
    // 80 from the third, the height four fifths of 900 from the first.
    EXPECT_EQ(model.maxHeight(), 720);
    EXPECT_EQ(panel().geometry().topLeft(), QPoint(-960, 331)) << "main panel under the pointer";
    ASSERT_EQ(controller->mirrors().size(), 2u);
    // Mirrors follow the order of the screens, leaving out the one that has the main panel.
    EXPECT_EQ(controller->mirrors()[0]->geometry(), QRect(400, 276, 640, 240));
    EXPECT_EQ(controller->mirrors()[1]->geometry(), QRect(2080, 355, 640, 240));
    for (const auto& mirror : controller->mirrors()) {
        EXPECT_TRUE(mirror->isVisible());
        EXPECT_FALSE(mirror->allowsKey());
        // A mirror that reported losing the keyboard could end the session, so only the main panel
        // may have this callback.
        EXPECT_FALSE(mirror->onResignKey);
    }
    ASSERT_EQ(contents.size(), 3u) << "each panel has content of its own";

    screens = {screens[0]};
    h.session->move(1);
    turn();
    EXPECT_TRUE(controller->mirrors().empty());
    // The pointer is still at -600, which is now on no display, so the panel falls back to the
    // first screen.
    EXPECT_EQ(panel().geometry().topLeft(), QPoint(400, 276)) << "the pointer's display left";

    screens = {screenAt(0, 0, 1440, 900), screenAt(1440, 0, 1920, 1080)};
    h.session->move(1);
    turn();
    ASSERT_EQ(controller->mirrors().size(), 1u);
    EXPECT_TRUE(controller->mirrors()[0]->isVisible()) << "a display that came gets its mirror";

    h.session->cancel();
    turn();
    // Hiding keeps the mirror in the list, ready for the next show; mirrors are removed when their
    // display goes.
    EXPECT_FALSE(controller->mirrors()[0]->isVisible());
}

TEST_F(SwitcherControllerTest, WithoutScreensNothingMoves) {
    // With no screen there is nothing to place against: the panel still shows, but keeps the
    // geometry set below, and the model keeps its initial limits.
    screens = {};
    start();
    panel().setGeometry(10, 20, 300, 200);
    showing();
    turn();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(model.maxWidth(), SwitcherViewModel::initialMaxWidth);
    EXPECT_EQ(model.maxHeight(), SwitcherViewModel::initialMaxHeight);
}

// The content of a sticky panel: a search field that takes what the session leaves.
// Where the panel is when it maps, before any later placement could move it.
class MapGeometry final : public QObject {
public:
    // One entry for each show event, so the size also tells how often the panel was shown.
    std::vector<QRect> shown;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            shown.push_back(static_cast<QWidget*>(watched)->geometry());
        return false;
    }
};

// With the real content, whose refresh comes on a turn of its own: the first show after a
// launch maps at the size and place it keeps, as every later show does.
TEST_F(SwitcherControllerTest, FirstShowAfterALaunchMapsCentredAtItsFinalSize) {
    screens = {screenAt(0, 0, 1920, 1080)};
    // Built here and not with start(), which would put in content of a fixed size and hide any
    // resize that the real view makes after its refresh.
    controller = std::make_unique<SwitcherController>(SwitcherController::Dependencies{
        model, h.queue, [](SwitcherViewModel& m) { return std::make_unique<SwitcherView>(m); },
        true, [this] { return pointer; }, [this] { return screens; }});
    MapGeometry mapped;
    panel().installEventFilter(&mapped);
    for (int show = 1; show <= 2; ++show) {
        SCOPED_TRACE("show " + std::to_string(show));
        showing();
        turn();
        // Qt events and the main queue can each leave work for the other, so they are run in turns
        // until the geometry has had time to settle.
        for (int settling = 0; settling < 3; ++settling) {
            QCoreApplication::processEvents();
            turn();
        }
        // Exactly one more entry for each session: a panel hidden and shown again to correct its
        // place would add another.
        ASSERT_EQ(mapped.shown.size(), std::size_t(show));
        const QRect settled = panel().geometry();
        EXPECT_EQ(mapped.shown.back(), settled) << "mapped elsewhere, then moved";
        const sp::Point centred = sp::origin({double(settled.width()), double(settled.height())},
                                             screens.front().visibleFrame);
        EXPECT_EQ(settled.topLeft(), QPoint(int(centred.x), int(centred.y)));
        h.session->cancel();
        turn();
    }
    EXPECT_EQ(mapped.shown.front(), mapped.shown.back());
}

// One search and where the panel must end up. Every row starts from a 640 x 240 panel.
struct StickyRow {
    std::string name;
    // Whether the sticky session starts from the showing panel, as "/" does.
    bool fromShowing;
    QSize searched;
    // The top edge after the search, on a 1440 x 900 display; before it, 276.
    int top;
};

// GoogleTest finds this by its name and argument type and uses it to print the row in messages, in
// place of the object's raw bytes.
void PrintTo(const StickyRow& row, std::ostream* out) {
    *out << row.name;
}

class StickyPlacementTest : public SwitcherControllerTest,
                            public ::testing::WithParamInterface<StickyRow> {};

// Typing changes the results and so the panel's height: it grows or shrinks downwards, its search
// field where it was, and only the display's bottom edge pushes it up.
TEST_P(StickyPlacementTest, SearchKeepsTheTopEdge) {
    const StickyRow& row = GetParam();
    start();
    if (row.fromShowing) {
        showing();
        turn();
        h.press(44); // slash
    } else {
        h.session->openSticky(SwitcherConfig::allWindows());
    }
    turn();
    ASSERT_EQ(h.state(), State::sticky);
    // Both ways into the sticky state must start from the same place, or the expected top edges
    // would not hold for both.
    ASSERT_EQ(panel().geometry(), QRect(400, 276, 640, 240));
    contents.front()->resizeTo(row.searched);
    h.session->setQuery("a");
    turn();
    // The panel stays centred across while its top is held: 800 wide gives a left edge of 320, and
    // 640 wide keeps 400.
    EXPECT_EQ(panel().geometry(),
              QRect(QPoint((1440 - row.searched.width()) / 2, row.top), row.searched));

    // The next session is centred again.
    h.session->cancel();
    turn();
    showing();
    turn();
    const sp::Point centred =
        sp::origin({double(row.searched.width()), double(row.searched.height())},
                   screens.front().visibleFrame);
    // The held top edge must not outlive its session. For the 640 x 120 row the centred top is 396
    // - 60 = 336, not the 276 kept during the search.
    EXPECT_EQ(panel().pos(), QPoint(int(centred.x), int(centred.y)));
}

// A panel 400 high ends at 276 + 400 = 676 and fits. One 880 high would end at 1156, past the
// bottom at 900, so its top moves up to 900 - 880 = 20.
INSTANTIATE_TEST_SUITE_P(
    , StickyPlacementTest,
    ::testing::Values(StickyRow{"FewerResults", false, {640, 120}, 276},
                      StickyRow{"MoreResults", false, {640, 400}, 276},
                      StickyRow{"WiderResultsStayCentredAcross", false, {800, 300}, 276},
                      StickyRow{"TallerThanTheRoomBelowGivesWayAtTheBottom", false, {640, 880}, 20},
                      StickyRow{"FromTheShowingPanel", true, {640, 120}, 276}),
    [](const auto& info) { return info.param.name; });

class StickyKeysTest : public SwitcherControllerTest {
protected:
    void startWithSearchField() {
        controller = std::make_unique<SwitcherController>(SwitcherController::Dependencies{
            model, h.queue,
            [this](SwitcherViewModel&) {
                auto content = std::make_unique<QWidget>();
                auto* layout = new QVBoxLayout(content.get());
                // The layout gives the field to the content widget, which deletes it; this pointer
                // is good only while the panel's content lives.
                field = new QLineEdit;
                layout->addWidget(field);
                return content;
            },
            true, [this] { return pointer; }, [this] { return screens; }});
    }
    QLineEdit* field = nullptr;
};

TEST_F(StickyKeysTest, SessionTakesItsKeysAndTheSearchFieldTheRest) {
    startWithSearchField();
    h.session->openSticky(SwitcherConfig::allWindows());
    turn();
    QApplication::processEvents();
    field->setFocus();
    QWindow* window = panel().windowHandle();

    // Keys are sent to the window and not straight to the field, so the panel can offer them to
    // the session first.
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(h.session->selectedIndex(), 1);
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_B);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    // The letters went to the field alone; the selection is still where the Down key put it.
    EXPECT_EQ(h.session->selectedIndex(), 1);

    QTest::keyClick(window, Qt::Key_Escape);
    // The session ends within the key press, while the panel and its key handler go in the next
    // turn.
    EXPECT_EQ(h.state(), State::idle);
    EXPECT_EQ(h.journal.back(), "cancelled");
    turn();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(panel().hasKeyHandler());
    EXPECT_FALSE(panel().allowsKey());
}

TEST_F(StickyKeysTest, FocusGoingElsewhereEndsTheStickySession) {
    startWithSearchField();
    h.session->openSticky(SwitcherConfig::allWindows());
    turn();
    // The panel must really be active first, or it would have no focus to lose when the other
    // window takes it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel().windowHandle()));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // No turn has run yet: losing the focus ends the session directly, and the turn below only
    // hides the panel.
    EXPECT_EQ(h.state(), State::idle);
    EXPECT_EQ(h.journal.back(), "cancelled");
    turn();
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(StickyKeysTest, ShowingPanelLeavesKeysAlone) {
    startWithSearchField();
    showing();
    turn();
    // In the showing state the panel has no key handler, so the same key that moves a sticky
    // selection changes nothing here.
    QTest::keyClick(panel().windowHandle(), Qt::Key_Down);
    EXPECT_EQ(h.session->selectedIndex(), 0);
}

} // namespace
} // namespace ferrow
