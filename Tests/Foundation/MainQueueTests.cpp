/*
 * Checks how a MainQueue runs jobs, delayed jobs, cancellable items and signalled sources, and how
 * the test driver moves it along. A signal marks a source, and runPending performs it once it has
 * been added, returning how many jobs and performs it ran. Time stands still on a TestClock until
 * advance moves it, so due times can be compared exactly. The wake-up cases run one action per row
 * on a new queue and count the calls. The last two tests give the driver endless work and expect
 * it to report a failure and return false.
 */
#include "Foundation/DispatchWorkItem.h"
#include "Foundation/MainQueue.h"
#include "Foundation/RunLoopSource.h"
#include "Tests/Support/QueueDriver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ferrow::platform;
using ferrow::testing::advance;
using ferrow::testing::runUntilIdle;

namespace {

// A queue on a test clock with one source that counts its performs.
struct QueueWithSource : ::testing::Test {
    TestClock clock;
    MainQueue queue{clock};
    int performs = 0;
    // Lets a test act from inside a perform. It runs after performs is raised, so it sees the
    // number of the current perform, starting at 1.
    std::function<void()> onPerform;
    std::shared_ptr<RunLoopSource> source = std::make_shared<RunLoopSource>([this] {
        ++performs;
        if (onPerform)
            onPerform();
    });
};

// Optional so that it compares directly with nextDue, which is empty when nothing is due; *at(2)
// gives the plain instant two seconds after the clock's starting point.
std::optional<Instant> at(double secondsSinceOrigin) {
    return Instant{seconds(secondsSinceOrigin)};
}

} // namespace

TEST_F(QueueWithSource, PerformsOnlyWhileAddedAndOncePerBurst) {
    source->signal();
    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_EQ(performs, 0);
    EXPECT_TRUE(source->isSignalled());

    // The signal waited for the source to be added.
    queue.addSource(source);
    // This signal joins the one that was already pending, so the pair gives a single perform.
    source->signal();
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(performs, 1);
    EXPECT_FALSE(source->isSignalled());
    EXPECT_EQ(queue.runPending(), 0u);

    source->signal();
    source->signal();
    source->signal();
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(performs, 2);

    queue.removeSource(source);
    source->signal();
    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_EQ(performs, 2);
}

TEST_F(QueueWithSource, AddingTwiceKeepsOneAndRemovingForgetsIt) {
    EXPECT_FALSE(queue.containsSource(source));
    queue.addSource(source);
    queue.addSource(source);
    EXPECT_TRUE(queue.containsSource(source));
    EXPECT_EQ(queue.sourceCount(), 1u);
    source->signal();
    EXPECT_EQ(queue.runPending(), 1u);

    queue.removeSource(source);
    queue.removeSource(source);
    EXPECT_FALSE(queue.containsSource(source));
    EXPECT_EQ(queue.sourceCount(), 0u);
}

TEST_F(QueueWithSource, SignalDuringPerformRunsAgainOnTheNextPass) {
    queue.addSource(source);
    // Signals from performs 1 and 2 but not from 3, so the chain ends by itself after three
    // performs.
    onPerform = [&] {
        if (performs < 3)
            source->signal();
    };
    source->signal();
    // The jobs after it must not give it another turn in the same call.
    queue.post([] {});
    queue.post([] {});
    // One perform and the two jobs. The signal made during that perform stays pending for the next
    // call, so a source that keeps signalling itself cannot hold runPending forever.
    EXPECT_EQ(queue.runPending(), 3u);
    EXPECT_EQ(performs, 1);
    EXPECT_TRUE(source->isSignalled());
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_EQ(performs, 3);
}

TEST_F(QueueWithSource, WhatAJobSignalsIsPerformedBeforeTheNextJob) {
    queue.addSource(source);
    std::vector<std::string> ran;
    onPerform = [&] { ran.push_back("perform " + std::to_string(performs)); };
    queue.post([&] {
        ran.push_back("first");
        source->signal();
    });
    queue.post([&] {
        ran.push_back("second");
        source->signal();
    });
    queue.post([&] { ran.push_back("third"); });
    // Sources are looked at between jobs, not just at the start of a pass. The five are three jobs
    // and two performs; the second signal gets its own perform because the first was used up
    // before the second job ran.
    EXPECT_EQ(queue.runPending(), 5u);
    EXPECT_EQ(ran,
              (std::vector<std::string>{"first", "perform 1", "second", "perform 2", "third"}));
}

TEST_F(QueueWithSource, SourceRemovedByAnEarlierPerformIsNotPerformed) {
    int otherPerforms = 0;
    auto other = std::make_shared<RunLoopSource>([&] { ++otherPerforms; });
    queue.addSource(source);
    queue.addSource(other);
    onPerform = [&] { queue.removeSource(other); };
    // Signalled in the reverse of the order they were added. The source added first is still
    // performed first, and its perform removes the other while that one's signal is pending.
    other->signal();
    source->signal();
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(otherPerforms, 0);
    EXPECT_EQ(queue.sourceCount(), 1u);
}

TEST_F(QueueWithSource, BeforeWaitingAsksTheChecksOfAddedSourcesOnly) {
    int checks = 0;
    bool workArrived = false;
    // Declared apart from its creation because its own check refers to it in order to signal it.
    // The capture is by reference, so the source does not own itself.
    std::shared_ptr<RunLoopSource> checked;
    checked = std::make_shared<RunLoopSource>([this] { ++performs; },
                                              [&] {
                                                  ++checks;
                                                  if (std::exchange(workArrived, false))
                                                      checked->signal();
                                              });
    queue.beforeWaiting();
    EXPECT_EQ(checks, 0);

    queue.addSource(source);
    queue.addSource(checked);
    queue.beforeWaiting();
    // Two sources are added but the fixture's has no check, so one call is counted. It found no
    // work and left nothing to run.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(queue.runPending(), 0u);

    // Work that came without a signal is found before the owner waits, and then performed.
    workArrived = true;
    queue.beforeWaiting();
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(performs, 1);

    queue.removeSource(checked);
    queue.beforeWaiting();
    EXPECT_EQ(checks, 2);
}

TEST_F(QueueWithSource, SourceOutlivesItsQueueAndJoinsAnother) {
    {
        TestClock otherClock;
        MainQueue first(otherClock);
        int wakes = 0;
        first.setWakeUp([&] { ++wakes; });
        first.addSource(source);
        EXPECT_EQ(wakes, 0);
        // The queue goes with the source still added; a later signal must not reach it.
        source->signal();
        EXPECT_EQ(wakes, 1);
    }
    // The wake-up counter died with the block too, so a signal still routed to the old queue would
    // touch destroyed objects.
    source->signal();
    EXPECT_EQ(performs, 0);
    queue.addSource(source);
    // The pending signal belongs to the source and not to the queue, so it is performed by the
    // next queue that takes the source.
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(performs, 1);
}

struct WakeCase {
    std::string name;
    std::function<void(MainQueue&, RunLoopSource&, const std::shared_ptr<RunLoopSource>&)> act;
    int wakes;
};

void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class WakeUp : public ::testing::TestWithParam<WakeCase> {};

TEST_P(WakeUp, ComesWhenWorkOrASignalArrives) {
    TestClock clock;
    MainQueue queue(clock);
    auto source = std::make_shared<RunLoopSource>([] {});
    int wakes = 0;
    // Reading the queue from the wake-up would deadlock if its lock were held.
    queue.setWakeUp([&] {
        ++wakes;
        (void)queue.nextDue();
        (void)queue.sourceCount();
    });
    GetParam().act(queue, *source, source);
    EXPECT_EQ(wakes, GetParam().wakes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WakeUp,
    ::testing::Values(WakeCase{"post", [](auto& q, auto&, auto&) { q.post([] {}); }, 1},
                      WakeCase{"postAfter",
                               [](auto& q, auto&, auto&) { q.postAfter(seconds(5), [] {}); }, 1},
                      WakeCase{"postItem",
                               [](auto& q, auto&, auto&) {
                                   // Wakes when it is posted, not when it falls due, since the
                                   // clock here never moves.
                                   q.postAfter(seconds(1),
                                               std::make_shared<DispatchWorkItem>([] {}));
                               },
                               1},
                      WakeCase{"signalNotAdded", [](auto&, auto& s, auto&) { s.signal(); }, 0},
                      WakeCase{"signalAdded",
                               [](auto& q, auto& s, auto& p) {
                                   q.addSource(p);
                                   s.signal();
                               },
                               1},
                      WakeCase{"burstOfSignals",
                               [](auto& q, auto& s, auto& p) {
                                   q.addSource(p);
                                   s.signal();
                                   s.signal();
                               },
                               1},
                      WakeCase{"addSignalled",
                               [](auto& q, auto& s, auto& p) {
                                   s.signal();
                                   // The signal came before there was a queue to wake, so adding
                                   // the source has to do it.
                                   q.addSource(p);
                               },
                               1},
                      WakeCase{"signalAfterPerform",
                               [](auto& q, auto& s, auto& p) {
                                   q.addSource(p);
                                   s.signal();
                                   // The perform clears the signal, so the next one counts as new
                                   // and wakes again: 2 in all.
                                   q.runPending();
                                   s.signal();
                               },
                               2},
                      WakeCase{"signalAfterRemove",
                               [](auto& q, auto& s, auto& p) {
                                   q.addSource(p);
                                   q.removeSource(p);
                                   s.signal();
                               },
                               0},
                      WakeCase{"cleared",
                               [](auto& q, auto&, auto&) {
                                   q.setWakeUp({});
                                   q.post([] {});
                               },
                               0}),
    [](const auto& info) { return info.param.name; });

TEST(MainQueueWorkItem, CancelledItemsDoNotRunNorCount) {
    TestClock clock;
    MainQueue queue(clock);
    std::vector<std::string> ran;
    auto now = std::make_shared<DispatchWorkItem>([&] { ran.push_back("now"); });
    auto soon = std::make_shared<DispatchWorkItem>([&] { ran.push_back("soon"); });
    auto later = std::make_shared<DispatchWorkItem>([&] { ran.push_back("later"); });
    auto cancelledByAJob = std::make_shared<DispatchWorkItem>([&] { ran.push_back("byJob"); });
    queue.post([&] { cancelledByAJob->cancel(); });
    queue.post(cancelledByAJob);
    queue.post(now);
    queue.postAfter(seconds(1), soon);
    queue.postAfter(seconds(2), later);

    soon->cancel();
    // The cancelling job and now. The item cancelled during the pass is skipped and left out of
    // the count.
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    EXPECT_EQ(queue.nextDue(), at(2));

    later->cancel();
    EXPECT_EQ(queue.nextDue(), std::nullopt);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(advance(queue, clock, seconds(5)));
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
}

TEST(QueueDriverAdvance, RunsJobsAtTheirDueTimesInOrderAndEndsAtTheSpan) {
    TestClock clock;
    MainQueue queue(clock);
    std::vector<std::pair<std::string, Instant>> ran;
    auto record = [&](std::string name) {
        return [&, name] { ran.emplace_back(name, clock.now()); };
    };
    // Posted out of order, so the expected list shows sorting by due time and not by posting.
    queue.postAfter(seconds(3), record("three"));
    queue.postAfter(seconds(1), [&] {
        ran.emplace_back("one", clock.now());
        // Within the span: runs at its own due time.
        queue.postAfter(seconds(0.5), record("one and a half"));
        // Beyond it: waits.
        queue.postAfter(seconds(10), record("eleven"));
    });
    queue.postAfter(seconds(2), record("two"));
    queue.postAfter(seconds(5), record("five, at the end"));

    // The end of the span counts: the job due at 5 runs in a five-second advance. The one posted
    // at 1 with a delay of 10 is due at 11 and stays.
    EXPECT_TRUE(advance(queue, clock, seconds(5)));
    const std::vector<std::pair<std::string, Instant>> expected{
        {"one", *at(1)},   {"one and a half", *at(1.5)}, {"two", *at(2)},
        {"three", *at(3)}, {"five, at the end", *at(5)},
    };
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(clock.now(), *at(5));
    EXPECT_EQ(queue.nextDue(), at(11));
}

TEST(QueueDriverAdvance, RunsWhatIsDueNowAndStaysPutForAnEmptySpan) {
    TestClock clock;
    MainQueue queue(clock);
    int runs = 0;
    queue.post([&] { ++runs; });
    EXPECT_TRUE(advance(queue, clock, Duration::zero()));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clock.now(), Instant{});
}

TEST(QueueDriverRunUntilIdle, RunsChainsOfJobsAndTheSourcesTheySignal) {
    TestClock clock;
    MainQueue queue(clock);
    std::vector<std::string> ran;
    auto source = std::make_shared<RunLoopSource>([&] {
        ran.push_back("source");
        if (ran.size() < 4)
            queue.post([&] { ran.push_back("after source"); });
    });
    queue.addSource(source);
    // Each step appears only when the one before has run: a job posts a job, which signals the
    // source, whose perform posts another job. One pass may not see them all, so the driver goes
    // on until nothing is left.
    queue.post([&] { queue.post([&] { source->signal(); }); });
    queue.postAfter(seconds(1), [&] { ran.push_back("later"); });
    EXPECT_TRUE(runUntilIdle(queue));
    EXPECT_EQ(ran, (std::vector<std::string>{"source", "after source"}));
    EXPECT_EQ(clock.now(), Instant{});
}

TEST(QueueDriverRunUntilIdle, FailsInsteadOfHangingOnWorkThatFeedsItself) {
    TestClock clock;
    MainQueue queue(clock);
    std::function<void()> again = [&] { queue.post(again); };
    queue.post(again);
    bool idle = true;
    // The macro takes the driver's reported failure as the expected result and fails if none comes
    // or its text lacks these words. idle starts as true, so the false below must come from the
    // driver.
    EXPECT_NONFATAL_FAILURE(idle = runUntilIdle(queue, 50), "still busy after 50 passes");
    EXPECT_FALSE(idle);

    MainQueue sourced(clock);
    std::shared_ptr<RunLoopSource> source;
    source = std::make_shared<RunLoopSource>([&] { source->signal(); });
    sourced.addSource(source);
    source->signal();
    EXPECT_NONFATAL_FAILURE(idle = runUntilIdle(sourced, 50), "still busy");
    EXPECT_FALSE(idle);
    sourced.removeSource(source);
}

TEST(QueueDriverAdvance, FailsInsteadOfCreepingThroughEndlessSteps) {
    TestClock clock;
    MainQueue queue(clock);
    // Each run posts the next one a single tick later, so time does move, but a second would take
    // far more than 100 steps.
    std::function<void()> again = [&] { queue.postAfter(Duration(1), again); };
    queue.post(again);
    bool done = true;
    EXPECT_NONFATAL_FAILURE(done = advance(queue, clock, seconds(1), 100), "more than 100 steps");
    EXPECT_FALSE(done);
}
