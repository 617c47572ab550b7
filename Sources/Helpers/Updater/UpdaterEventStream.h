#pragma once

#include "Helpers/Updater/UpdaterTypes.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace palem {

// A service's events for its one consumer: kept without bound until taken, in the order the
// service reported them, and finished when the service goes away.
class UpdaterEventStream {
public:
    // Everything reported since the last call, oldest first.
    std::vector<UpdaterEvent> take();
    // Finished by the service and nothing left to take: the consumer's loop ends.
    bool isFinished() const;
    // Called on the reporting thread after each event and after the finish, without the
    // stream's lock; the consumer moves its reading to its own thread from here. Called at
    // once when events are already waiting.
    void setWakeHandler(std::function<void()> handler);

    // The producer's side.
    void yield(UpdaterEvent event);
    void finish();

private:
    void wake();

    mutable std::mutex mutex_;
    std::deque<UpdaterEvent> buffer_;
    bool finished_ = false;
    std::function<void()> wakeHandler_;
};

} // namespace palem
