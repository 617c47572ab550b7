/*
 * Lets a test play the window event source: it fills in the running apps and the frontmost pid,
 * then pushes events by hand. Starts and stops are only counted, so events reach the handler even
 * before start.
 */
#pragma once

#include "Protocols/WindowEventSource.h"

namespace ferrow::testing {

// Delivers the events the test sends to the installed handler and records the rest.
class FakeWindowEventSource final : public WindowEventSource {
public:
    std::vector<RunningApp> apps;
    std::optional<ProcessID> frontmost;

    int starts = 0;
    int stops = 0;
    std::vector<ProcessID> watched;

    const Handler& onEvent() const override { return handler_; }
    void setOnEvent(Handler handler) override { handler_ = std::move(handler); }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    std::vector<RunningApp> runningApps() const override { return apps; }
    std::optional<ProcessID> frontmostPID() const override { return frontmost; }
    void watch(ProcessID pid) override { watched.push_back(pid); }

    // Calls the handler on the caller's thread; an event sent before one is installed is dropped.
    void send(const WindowEvent& event) const {
        if (handler_)
            handler_(event);
    }

private:
    Handler handler_;
};

} // namespace ferrow::testing
