/*
 * Runs scripts through OsascriptRunner against a fake interpreter and checks the result, the
 * thread it arrives on and the time it took. runFake puts the wanted behaviour in the environment,
 * starts one script and waits on a promise that the completion fulfils. Table rows pair a
 * behaviour with the expected result and bounds on the time, covering output, failures, the time
 * limit and leftover children. The environment is shared by the whole process, so it has to be set
 * before a run starts.
 */
#include "Helpers/System/Tabs/OsascriptRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <variant>

namespace ferrow {

void PrintTo(const ScriptError& error, std::ostream* out) {
    // Indexed by the numeric value of the kind, so the order must follow the enum and a new kind
    // needs an entry here.
    static const char* const kinds[] = {"failed", "notText", "launchFailed"};
    *out << kinds[static_cast<int>(error.kind)] << "(" << error.status << ", \""
         << error.description << "\")";
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// took is measured from just before the call to the arrival of the result on the waiting thread,
// so it includes starting the interpreter.
struct Run {
    ScriptResult result;
    Clock::duration took;
    bool onCallerThread = false;
};

// Runs one script against the fake interpreter in `mode`; the fake reads its mode and canned
// output from the environment it inherits.
Run runFake(const std::string& mode, const std::optional<std::string>& output,
            const std::string& script, double limit,
            const std::string& interpreter = FERROW_PROGRAM_FakeOsascript) {
    ::setenv("FERROW_FAKE_OSASCRIPT_MODE", mode.c_str(), 1);
    // The variable is removed when there is no output, because one set by an earlier run would
    // otherwise be inherited by this interpreter too.
    if (output)
        ::setenv("FERROW_FAKE_OSASCRIPT_OUTPUT", output->c_str(), 1);
    else
        ::unsetenv("FERROW_FAKE_OSASCRIPT_OUTPUT");
    OsascriptRunner runner(limit, interpreter);
    std::promise<std::pair<ScriptResult, std::thread::id>> done;
    auto future = done.get_future();
    const auto start = Clock::now();
    // The thread is noted inside the completion, as the waiting thread could not find out
    // afterwards where it ran.
    runner.run(script, [&done](ScriptResult result) {
        done.set_value({std::move(result), std::this_thread::get_id()});
    });
    // Well above the longest limit used in this suite, 3 s, so running out of time here means a
    // lost completion and not a slow script.
    if (future.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "no completion";
        std::abort(); // the completion would reach a promise that is gone
    }
    auto [result, thread] = future.get();
    return {std::move(result), Clock::now() - start, thread == std::this_thread::get_id()};
}

// The time must be at least atLeast and less than below. limit is in seconds: 0.3 goes with bounds
// that start from 300ms.
struct Case {
    const char* name;
    const char* mode;
    std::optional<std::string> output;
    std::string script;
    double limit;
    ScriptResult expected;
    Clock::duration atLeast;
    Clock::duration below;
};

void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

// Adds whole lines until the text has at least 1,000,000 bytes. The last character of a line takes
// more than one byte in UTF-8, so a piece boundary can fall inside a character.
std::string largeScript() {
    std::string script;
    while (script.size() < 1'000'000)
        script += "Application('Safari').windows().forEach(w => w.tabs()); // ü\n";
    return script;
}

class OsascriptRunnerTest : public ::testing::TestWithParam<Case> {};

TEST_P(OsascriptRunnerTest, AnswersAsTheInterpreterBehaves) {
    const auto& row = GetParam();
    auto run = runFake(row.mode, row.output, row.script, row.limit);
    EXPECT_EQ(run.result, row.expected);
    EXPECT_FALSE(run.onCallerThread);
    EXPECT_GE(run.took, row.atLeast);
    EXPECT_LT(run.took, row.below);
}

// The cast brings the period to the clock's own unit, so that sums such as 300ms + grace fit the
// fields of Case whatever unit the runner uses.
const auto grace = std::chrono::duration_cast<Clock::duration>(OsascriptRunner::gracePeriod);

// The status in failed is the exit code, 1 for partial-fail, or the signal that ended the
// interpreter. At 0.3 s a hanging one is ended by SIGTERM, before 300ms + grace is over; one that
// ignores the signal lives through the grace period and gets SIGKILL, so it cannot end before
// 300ms + grace. In the row with the leftover child the same period bounds the wait for the output
// after the interpreter has gone, and the text read until then is kept.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, OsascriptRunnerTest,
    ::testing::Values(
        Case{"PrintsNothing", "echo", std::nullopt, "1", 3, std::string(), 0s, 1s},
        Case{"PrintedTextIsNotTrimmed", "echo", "  one\ttwo\n\n", "1", 3,
             std::string("  one\ttwo\n\n"), 0s, 1s},
        Case{"ScriptReachesTheInterpreterUnchanged", "script", std::nullopt,
             "Application('Café')\r\n  ", 3, std::string("Application('Café')\r\n  "), 0s, 1s},
        // More than a pipe holds, read back while it is still being written.
        Case{"LargeScriptIsHandedOverWhole", "script", std::nullopt, largeScript(), 3,
             largeScript(), 0s, 3s},
        // Ending without reading a large script leaves the rest unwritten, not this process
        // ended by SIGPIPE.
        Case{"InterpreterThatSkipsItsInput", "skip-input", std::nullopt, largeScript(), 3,
             std::string("skipped"), 0s, 1s},
        Case{"ErrorStreamNeverReachesTheCaller", "stderr", std::nullopt, "1", 3, std::string(), 0s,
             1s},
        Case{"FailureAfterPartialOutput", "partial-fail", std::nullopt, "1", 3,
             ScriptError::failed(1), 0s, 1s},
        Case{"OutputThatIsNotUTF8", "not-utf8", std::nullopt, "1", 3, ScriptError::notText(), 0s,
             1s},
        Case{"OutputBeyondTheCap", "huge", std::nullopt, "1", 3, ScriptError::notText(), 0s, 2s},
        Case{"HangingScriptIsStoppedAtTheLimit", "hang", std::nullopt, "1", 0.3,
             ScriptError::failed(SIGTERM), 300ms, 300ms + grace},
        Case{"InterpreterIgnoringTerminationIsKilled", "ignore-term", std::nullopt, "1", 0.3,
             ScriptError::failed(SIGKILL), 300ms + grace, 300ms + grace + 1s},
        // The interpreter ends at once; its leftover child would hold the output for 3 s.
        Case{"DescendantHoldingTheOutput", "hold-output", std::nullopt, "1", 3, std::string("held"),
             grace, grace + 1s},
        Case{"ScriptWithinTheLimitIsUnaffected", "slow", "done", "1", 3, std::string("done"), 500ms,
             2s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OsascriptRunnerLaunchTest, MissingInterpreterFailsToLaunch) {
    auto run = runFake("echo", "x", "1", 3, "/nonexistent/osascript");
    // Failing to start is a kind of its own, with the system's text for a missing file, and it too
    // arrives through the completion.
    EXPECT_EQ(run.result, ScriptResult(ScriptError::launchFailed("No such file or directory")));
}

// Each call has an interpreter of its own: two stopped at the limit end together.
TEST(OsascriptRunnerLaunchTest, CallsRunAtTheSameTime) {
    ::setenv("FERROW_FAKE_OSASCRIPT_MODE", "hang", 1);
    OsascriptRunner runner(0.3, FERROW_PROGRAM_FakeOsascript);
    std::promise<ScriptResult> first, second;
    const auto start = Clock::now();
    runner.run("1", [&first](ScriptResult result) { first.set_value(std::move(result)); });
    runner.run("2", [&second](ScriptResult result) { second.set_value(std::move(result)); });
    // The futures may be taken after the calls, since a promise keeps a value that was set
    // earlier.
    auto firstResult = first.get_future(), secondResult = second.get_future();
    ASSERT_EQ(firstResult.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(secondResult.wait_for(10s), std::future_status::ready);
    // One after the other, two runs of 0.3 s would need at least 600 ms, so staying below 550 ms
    // shows that they overlapped.
    EXPECT_LT(Clock::now() - start, 550ms);
    EXPECT_EQ(firstResult.get(), ScriptResult(ScriptError::failed(SIGTERM)));
    EXPECT_EQ(secondResult.get(), ScriptResult(ScriptError::failed(SIGTERM)));
}

TEST(OsascriptRunnerLaunchTest, DefaultsToTheSystemInterpreter) {
    // Leaves out the interpreter argument, which the other tests give; no script is run here.
    OsascriptRunner runner(3);
    EXPECT_EQ(runner.interpreter(), "/usr/bin/osascript");
    EXPECT_EQ(runner.limit(), 3);
}

} // namespace
} // namespace ferrow
