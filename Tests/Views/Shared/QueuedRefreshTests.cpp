/*
 * Checks that QueuedRefresh folds the announcements of a subject into at most one refresh on the
 * next turn of the Qt event loop. Each test subscribes a Follower, sends on the subject, and then
 * either drains the loop with processEvents or acts before it runs. The refresh counter shows
 * whether the queued work ran once, ran early or was dropped, and the last test destroys the
 * Follower while work is still queued.
 */
#include "Views/Shared/QueuedRefresh.h"

#include "Tests/Support/ViewTesting.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <memory>

namespace ferrow {
namespace {

// A view's stand-in: its refresh counts, its model announces.
struct Follower {
    QObject context;
    int refreshes = 0;
    // Declared last, so it is destroyed first, while the context and the counter its callback uses
    // still exist.
    QueuedRefresh queued{context, [this] { ++refreshes; }};
};

TEST(QueuedRefresh, AnnouncementsOfOneTurnBecomeOneRefreshOnTheNext) {
    platform::PassthroughSubject<void> model;
    Follower view;
    view.queued.subscribe(model);
    model.send();
    model.send();
    model.send();
    EXPECT_EQ(view.refreshes, 0) << "the model announces before it changes";
    EXPECT_TRUE(view.queued.isQueued());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.refreshes, 1);
    model.send();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.refreshes, 2);
}

TEST(QueuedRefresh, RunningNowLeavesNothingForTheNextTurn) {
    platform::PassthroughSubject<void> model;
    Follower view;
    view.queued.subscribe(model);
    // Nothing has been announced yet, so this call must find no work and leave the count at 0.
    view.queued.runIfQueued();
    EXPECT_EQ(view.refreshes, 0);
    model.send();
    view.queued.runIfQueued();
    EXPECT_EQ(view.refreshes, 1);
    // The early run used up the queued refresh; if it were still queued, this turn would raise the
    // count to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.refreshes, 1);
}

TEST(QueuedRefresh, CancellingStopsFollowingAndDropsTheQueuedRefresh) {
    platform::PassthroughSubject<void> model;
    Follower view;
    view.queued.subscribe(model);
    model.send();
    view.queued.cancel();
    model.send();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.refreshes, 0);
    EXPECT_FALSE(view.queued.isQueued());
}

TEST(QueuedRefresh, AGoneViewNeitherRefreshesNorHearsItsModel) {
    platform::PassthroughSubject<void> model;
    auto view = std::make_unique<Follower>();
    view->queued.subscribe(model);
    model.send();
    view.reset();
    // Neither the queued refresh nor a later announcement reaches the freed view (the
    // sanitizer would see it).
    model.send();
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace
} // namespace ferrow
