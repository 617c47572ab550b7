#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow::platform::process {

// Turns the termination signals into one job on the main queue. The first of them, whichever
// thread it reaches, calls the handler there with its number; every later one does nothing, so a
// second signal during a stop neither runs the stop again nor ends the process. One watcher at a
// time per process; it must go before its queue, and destroying it puts back the dispositions it
// found. A job still queued when the watcher goes does nothing.
class SignalWatcher {
public:
    using Handler = std::function<void(int signal)>;

    SignalWatcher(MainQueue& queue, Handler handler,
                  std::vector<int> handled = {SIGTERM, SIGINT, SIGHUP});
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;
    ~SignalWatcher();

private:
    void readSignals();

    MainQueue& queue_;
    std::shared_ptr<Handler> handler_;
    std::vector<int> signals_;
    std::vector<struct sigaction> previous_;
    std::thread reader_;
};

} // namespace ferrow::platform::process
