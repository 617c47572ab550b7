#pragma once

#include "Foundation/Subject.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace ferrow {

// Folds any number of requests made during one turn of Qt's event loop into one refresh on the
// next turn: models announce before they change, so the change is read once it is all made.
// A member of the view it refreshes, which is its context: nothing runs once the view is gone.
// It owns the view's subscription to its model, which ends first when it is destroyed.
class QueuedRefresh {
public:
    QueuedRefresh(QObject& context, std::function<void()> refresh)
        : context_(context), refresh_(std::move(refresh)) {}
    QueuedRefresh(const QueuedRefresh&) = delete;
    QueuedRefresh& operator=(const QueuedRefresh&) = delete;
    ~QueuedRefresh() { cancel(); }

    // Schedules a refresh on each announcement of `subject` (a model's objectWillChange) until
    // cancelled; a later subject replaces an earlier one.
    void subscribe(platform::PassthroughSubject<void>& subject) {
        subscription_ = subject.sink([this] { schedule(); });
    }
    // Ends the subscription and drops a refresh still queued: the view stops following.
    void cancel() {
        subscription_.cancel();
        queued_ = false;
    }

    void schedule() {
        if (std::exchange(queued_, true))
            return;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (queued_)
                    run();
            },
            Qt::QueuedConnection);
    }
    // Refreshes now; a refresh still queued then does nothing.
    void run() {
        queued_ = false;
        refresh_();
    }
    // Refreshes now only when a refresh is queued.
    void runIfQueued() {
        if (queued_)
            run();
    }
    bool isQueued() const { return queued_; }

private:
    QObject& context_;
    std::function<void()> refresh_;
    bool queued_ = false;
    platform::AnyCancellable subscription_;
};

} // namespace ferrow
