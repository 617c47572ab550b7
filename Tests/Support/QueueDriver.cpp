/*
 * Drives a main queue and its test clock by hand: the queue is drained, the clock jumps to the
 * next due time within the span, and this repeats until nothing more falls due.
 */
#include "Tests/Support/QueueDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ferrow::testing {

bool runUntilIdle(platform::MainQueue& queue, std::size_t passLimit) {
    for (std::size_t pass = 0; pass < passLimit; ++pass)
        if (queue.runPending() == 0)
            return true;
    ADD_FAILURE() << "the main queue was still busy after " << passLimit << " passes";
    return false;
}

bool advance(platform::MainQueue& queue, platform::TestClock& clock, platform::Duration span,
             std::size_t passLimit) {
    if (span < platform::Duration::zero())
        span = platform::Duration::zero();
    const auto end = clock.now() + span;
    for (std::size_t step = 0; step < passLimit; ++step) {
        if (!runUntilIdle(queue, passLimit))
            return false;
        const auto now = clock.now();
        // Asked only after the drain, since jobs just run may have queued others. With a span of 5
        // s and jobs due at 2 s and 7 s, the clock stops at 2 s, then goes straight to 5 s and
        // leaves the second job waiting.
        const auto next = queue.nextDue();
        if (!next || *next > end) {
            clock.advance(std::max(end - now, platform::Duration::zero()));
            return runUntilIdle(queue, passLimit);
        }
        // Never backwards: a job may have moved the clock itself, or a thread posted meanwhile.
        clock.advance(std::max(*next - now, platform::Duration::zero()));
    }
    ADD_FAILURE() << "advancing the clock took more than " << passLimit << " steps";
    return false;
}

} // namespace ferrow::testing
