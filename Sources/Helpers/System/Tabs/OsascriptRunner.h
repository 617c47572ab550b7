#pragma once

#include "Protocols/ScriptRunning.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace ferrow {

// Runs a script with the system's JavaScript interpreter, given on its standard input, and
// hands back what it printed. A script still running `limit` seconds after it was handed over
// is asked to stop, and killed if it has not a moment later.
class OsascriptRunner final : public ScriptRunning {
public:
    // How long a stopped interpreter may take to end before it is killed, and how long output
    // is still read after it has ended while a process it started keeps the pipe open.
    static constexpr std::chrono::milliseconds gracePeriod{500};
    // More output than this is no tab listing; the run fails as `notText`.
    static constexpr std::size_t outputLimit = 4 * 1024 * 1024;

    explicit OsascriptRunner(double limit, std::string interpreter = "/usr/bin/osascript");

    // The work blocks a thread of the global user-initiated queue while the interpreter runs.
    void run(const std::string& javaScript, Completion completion) const override;

    double limit() const { return limit_; }
    const std::string& interpreter() const { return interpreter_; }

private:
    double limit_;
    std::string interpreter_;
};

} // namespace ferrow
