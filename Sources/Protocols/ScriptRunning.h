#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace ferrow {

// The runner's own failures; `launchFailed` stands for the platform's launch error and carries
// its description.
struct ScriptError {
    enum class Kind { failed, notText, launchFailed };
    Kind kind = Kind::failed;
    std::int32_t status = 0;  // the termination status, for `failed`
    std::string description; // for `launchFailed`

    static ScriptError failed(std::int32_t status) { return {Kind::failed, status, {}}; }
    static ScriptError notText() { return {Kind::notText, 0, {}}; }
    static ScriptError launchFailed(std::string description) {
        return {Kind::launchFailed, 0, std::move(description)};
    }
    friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

// The script's complete standard output, or why there is none.
using ScriptResult = std::variant<std::string, ScriptError>;

// Runs one tab script in another process.
class ScriptRunning {
public:
    using Completion = std::function<void(ScriptResult)>;

    virtual ~ScriptRunning() = default;
    // Returns at once; `completion` is called exactly once, on a background thread.
    virtual void run(const std::string& javaScript, Completion completion) const = 0;
};

} // namespace ferrow
