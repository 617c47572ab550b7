#pragma once

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"

#include <cstddef>

namespace ferrow::testing {

// Generous, so that only a job or source that keeps feeding itself reaches it.
inline constexpr std::size_t defaultPassLimit = 100'000;

// Runs the queue until nothing is due now and no added source is signalled. A queue still busy
// after `passLimit` passes is a test failure (reported, and answered false) rather than a hang.
bool runUntilIdle(platform::MainQueue& queue, std::size_t passLimit = defaultPassLimit);

// Moves the clock forward to each due time within the span in turn, running the queue until idle
// at each, and ends exactly at now + span (later only if a job moved the clock past it). Answers
// false (after reporting) when a pass limit is reached, at one time or over the number of steps.
bool advance(platform::MainQueue& queue, platform::TestClock& clock, platform::Duration span,
             std::size_t passLimit = defaultPassLimit);

} // namespace ferrow::testing
