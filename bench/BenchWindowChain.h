/*
 * Wires a window registry to its listing, reading and event adapters, which share one private API
 * object; reading and events also share one element store. Members are built in declaration order,
 * so the shared parts stand before the adapters that take them. The caller supplies the clock, the
 * queue and the services, and runs what gathers on the queue with drain().
 */
#pragma once

// The application's window chain (the registry over the real adapters) on one desktop backend,
// as benchmarks measure it: background jobs run at once, on the calling thread.

#include "Desktop/DesktopServices.h"
#include "Engine/Windows/WindowRegistry.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/AccessibilityWindowReading.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/UnresponsiveApps.h"
#include "Helpers/System/WindowServerListing.h"
#include "Helpers/System/WorkspaceWindowEventSource.h"
#include "Protocols/DateProviding.h"

#include <memory>

namespace ferrow::bench {

struct WindowChain {
    WindowChain(const platform::Clock& clock, platform::MainQueue& queue,
                platform::DesktopServices services, ProcessID ownPID)
        : clock(clock), queue(queue), services(services), ownPID(ownPID) {}

    // The clock and the queue are held by reference and must outlive the chain.
    const platform::Clock& clock;
    platform::MainQueue& queue;
    platform::DesktopServices services;
    ProcessID ownPID;
    PrivateAPI privateAPI{services.symbols, true};
    std::shared_ptr<AXElementStore> store = std::make_shared<AXElementStore>();
    // The callback reaches the clock through this, so the chain has to stay at the address it was
    // built at.
    std::shared_ptr<UnresponsiveApps> unresponsive =
        std::make_shared<UnresponsiveApps>([this] { return clock.now(); });
    AccessibilityWindowReading reading{
        services.accessibility, services.windowServer, privateAPI, store, unresponsive, ownPID};
    WindowServerListing listing{services.screens, services.windowServer, privateAPI};
    WorkspaceWindowEventSource events{services.accessibility, services.workspace, queue, privateAPI,
                                      store};
    SystemDateProvider dates;
    WindowRegistry registry{listing,
                            reading,
                            events,
                            dates,
                            [] { return 0.0; },
                            [](WindowRegistry::Job job) { job(); },
                            WindowRegistry::defaultRunners(queue).later};
};

// Repeats because a job may post another, and returns once a round runs nothing.
inline void drain(platform::MainQueue& queue) {
    while (queue.runPending() > 0) {
    }
}

} // namespace ferrow::bench
