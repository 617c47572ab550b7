#include "App/MainQueuePump.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace ferrow {

MainQueuePump::MainQueuePump(platform::MainQueue& queue) : queue_(queue) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { drain(); });
    queue_.setWakeUp([this] {
        if (!drainQueued_.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { drain(); }, Qt::QueuedConnection);
    });
    // Sources look for work that came without a signal each time before the loop sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { queue_.beforeWaiting(); });
    drain();
}

MainQueuePump::~MainQueuePump() {
    // Waits for wake-ups under way, so none reaches this object once it is gone.
    queue_.setWakeUp({});
}

void MainQueuePump::drain() {
    drainQueued_ = false;
    // Work posted while a pass runs waits for the next pass; passes continue while any ran, but
    // hand back to the event loop now and then so that input is never starved.
    for (int pass = 0; pass < 16 && queue_.runPending() > 0; ++pass) {
    }
    scheduleNext();
}

void MainQueuePump::scheduleNext() {
    const auto due = queue_.nextDue();
    if (!due) {
        timer_.stop();
        return;
    }
    const auto wait = *due - queue_.clock().now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    timer_.start(static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000)));
}

} // namespace ferrow
