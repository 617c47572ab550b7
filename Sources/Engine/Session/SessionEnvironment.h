#pragma once

#include "Engine/Session/SwitchOutcome.h"
#include "Models/SwitcherConfig.h"
#include "Models/SwitcherLayout.h"
#include "Models/WindowAction.h"

#include <functional>
#include <optional>
#include <string>

namespace ferrow {

// How a switch session acts on the world; every callback is made on the main thread. The
// session stands in a no-op (and "already in front") for a callback left empty.
struct SessionEnvironment {
    std::function<SwitcherLayout(const SwitcherConfig&)> layout;
    // A sticky session's non-empty query.
    std::function<SwitcherLayout(const std::string& query, const SwitcherConfig&)> search;
    std::function<void(const SwitcherItem&)> switchTo;
    std::function<bool(const SwitcherItem&)> isInFront;
    std::function<void(WindowAction, const SwitcherItem&)> perform;
    // Absent when the session ended.
    std::function<void(const std::optional<SwitcherItem>&)> selectionChanged;
    std::function<void(const SwitchOutcome&)> switched;
    std::function<void()> cancelled;
};

} // namespace ferrow
