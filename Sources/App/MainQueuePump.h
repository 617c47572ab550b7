#pragma once

#include "Foundation/MainQueue.h"

#include <QObject>
#include <QTimer>

#include <atomic>

namespace ferrow {

// Runs the main queue from Qt's event loop: at once when work is posted or a source signalled
// (from any thread), and again when the next delayed job falls due.
class MainQueuePump final : public QObject {
public:
    // The queue must outlive the pump; built on the main thread.
    explicit MainQueuePump(platform::MainQueue& queue);
    ~MainQueuePump() override;

private:
    void drain();
    void scheduleNext();

    platform::MainQueue& queue_;
    QTimer timer_;
    // One queued drain at a time, however many wake-ups arrive before it runs.
    std::atomic<bool> drainQueued_{false};
};

} // namespace ferrow
