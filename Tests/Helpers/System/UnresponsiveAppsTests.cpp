/*
 * Plays timed steps against UnresponsiveApps on a clock moved by hand: an app that failed to
 * answer may not be read until two seconds after its latest failure, while other apps stay
 * readable.
 */
#include "Helpers/System/UnresponsiveApps.h"

#include <gtest/gtest.h>

using namespace ferrow;
using platform::seconds;

TEST(UnresponsiveApps, AnAppThatDidNotAnswerRestsTwoSecondsFromItsLastFailure) {
    struct Step {
        double at; // seconds on the test clock
        bool failure;
        ProcessID pid;
        bool mayRead = false; // the answer of mayRead, for a step that is not a failure
    };
    struct Row {
        std::string label;
        std::vector<Step> steps;
    };
    // In the third row, failures at 0 and 1.5 move the end to 3.5, so 2.5 is still refused.
    for (const auto& row : std::vector<Row>{
             {"never failed", {{0, false, 1, true}}},
             {"rests until exactly 2 s",
              {{0, true, 1}, {0, false, 1, false}, {1.999, false, 1, false}, {2, false, 1, true}}},
             {"a later failure moves the end",
              {{0, true, 1}, {1.5, true, 1}, {2.5, false, 1, false}, {3.5, false, 1, true}}},
             {"ended rests are gone", {{0, true, 1}, {2, false, 1, true}, {2, false, 1, true}}},
             {"other apps are not resting",
              {{0, true, 1}, {0.5, false, 2, true}, {0.5, false, 1, false}}},
         }) {
        platform::TestClock clock;
        UnresponsiveApps apps([&] { return clock.now(); });
        for (const auto& step : row.steps) {
            // Step times are absolute, so the clock moves by the difference; steps must be in time
            // order, and equal times move it by zero.
            clock.advance(seconds(step.at) - clock.now().sinceOrigin);
            if (step.failure)
                apps.didNotAnswer(step.pid);
            else
                EXPECT_EQ(apps.mayRead(step.pid), step.mayRead) << row.label << " at " << step.at;
        }
    }
}
