#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace ferrow {

// Folds any number of requests made during one turn of Qt's event loop into one refresh on the
// next turn: models announce before they change, so the change is read once it is all made.
// A member of the view it refreshes, which is its context: nothing runs once the view is gone.
class QueuedRefresh {
public:
    QueuedRefresh(QObject& context, std::function<void()> refresh)
        : context_(context), refresh_(std::move(refresh)) {}
    QueuedRefresh(const QueuedRefresh&) = delete;
    QueuedRefresh& operator=(const QueuedRefresh&) = delete;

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
    bool isQueued() const { return queued_; }

private:
    QObject& context_;
    std::function<void()> refresh_;
    bool queued_ = false;
};

} // namespace ferrow
