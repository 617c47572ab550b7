/*
 * A mutex-guarded queue between a reporting service and one reader. Yielding or finishing changes
 * the state under the lock, releases it and then calls the wake handler; the reader empties the
 * queue with take. After the finish new events are dropped, but queued ones can still be taken.
 */
#include "Helpers/Updater/UpdaterEventStream.h"

namespace palem {

std::vector<UpdaterEvent> UpdaterEventStream::take() {
    std::lock_guard lock(mutex_);
    std::vector<UpdaterEvent> events(std::make_move_iterator(buffer_.begin()),
                                     std::make_move_iterator(buffer_.end()));
    buffer_.clear();
    return events;
}

bool UpdaterEventStream::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_ && buffer_.empty();
}

void UpdaterEventStream::setWakeHandler(std::function<void()> handler) {
    bool waiting = false;
    {
        std::lock_guard lock(mutex_);
        wakeHandler_ = std::move(handler);
        waiting = !buffer_.empty() || finished_;
    }
    if (waiting)
        wake();
}

void UpdaterEventStream::yield(UpdaterEvent event) {
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        buffer_.push_back(std::move(event));
    }
    wake();
}

void UpdaterEventStream::finish() {
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        finished_ = true;
    }
    wake();
}

void UpdaterEventStream::wake() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // Copied out so it runs unlocked: a handler that calls take at once would otherwise
        // deadlock on the mutex.
        handler = wakeHandler_;
    }
    if (handler)
        handler();
}

} // namespace palem
