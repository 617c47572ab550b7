#pragma once

#include "Accessibility/Accessibility.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/PrivateAPI.h"
#include "Protocols/WindowEventSource.h"
#include "Workspace/Workspace.h"

#include <memory>

namespace ferrow {

// Turns the workspace's notifications and one accessibility observer per regular app into
// WindowEvents, all on the main thread. Moves and resizes are debounced per window. The platform
// callbacks cannot capture an object, so they reach the source started last through one weak
// reference shared by all instances. Built, used and destroyed on the main thread; destroying a
// started source stops it.
class WorkspaceWindowEventSource final : public WindowEventSource {
public:
    // Seconds.
    static constexpr float messagingTimeout = 0.25f;
    static constexpr double retryDelay = 0.5;
    static constexpr int lastAttempt = 4;
    static constexpr double moveDelay = 0.25;

    WorkspaceWindowEventSource(platform::ax::Accessibility& accessibility,
                               platform::workspace::Workspace& workspace,
                               platform::MainQueue& queue, const PrivateAPI& privateAPI,
                               std::shared_ptr<AXElementStore> store);
    WorkspaceWindowEventSource(const WorkspaceWindowEventSource&) = delete;
    WorkspaceWindowEventSource& operator=(const WorkspaceWindowEventSource&) = delete;
    ~WorkspaceWindowEventSource() override;

    const Handler& onEvent() const override;
    void setOnEvent(Handler handler) override;
    void start() override;
    void stop() override;
    std::vector<RunningApp> runningApps() const override;
    std::optional<ProcessID> frontmostPID() const override;
    void watch(ProcessID pid) override;

private:
    // Everything the callbacks and delayed jobs reach, shared so that a call under way keeps it
    // alive even if the source is destroyed meanwhile.
    class State;
    static std::weak_ptr<State> active_;

    std::shared_ptr<State> state_;
};

} // namespace ferrow
