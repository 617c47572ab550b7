#pragma once

#include "Protocols/WindowEventSource.h"

#include <optional>
#include <vector>

namespace ferrow {

// Answers from what its owner sets and never produces an event by itself: the owner delivers
// events by calling onEvent(). Main thread only.
class StaticWindowEventSource final : public WindowEventSource {
public:
    std::vector<RunningApp> apps;

    const Handler& onEvent() const override { return onEvent_; }
    void setOnEvent(Handler handler) override { onEvent_ = std::move(handler); }
    void start() override {}
    void stop() override {}
    std::vector<RunningApp> runningApps() const override { return apps; }
    std::optional<ProcessID> frontmostPID() const override { return frontmostPID_; }
    void setFrontmostPID(std::optional<ProcessID> pid) { frontmostPID_ = pid; }
    void watch(ProcessID) override {}

private:
    Handler onEvent_;
    std::optional<ProcessID> frontmostPID_;
};

} // namespace ferrow
