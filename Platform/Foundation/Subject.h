#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace ferrow::platform {

// Owns one subscription; destroying it (or calling cancel) unsubscribes.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    AnyCancellable(AnyCancellable&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    AnyCancellable& operator=(AnyCancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(cancel_, {}))
            cancel();
    }

private:
    std::function<void()> cancel_;
};

namespace detail {

// The threads holding something that another thread may have to wait for: the threads inside
// one subscriber's handler, or the one thread whose turn it is to deliver a current value.
struct Hold {
    std::vector<std::thread::id> threads;

    bool isHeldBy(std::thread::id thread) const;
    bool isHeldByAnotherThread() const;
    void enter();
    void leave();
};

// Every subject keeps its bookkeeping under this one lock, so that a thread about to wait sees
// what all the others wait for. It is held for a few steps only, never while a handler runs.
std::unique_lock<std::mutex> lockDeliveries();

// Waits, under the lock, until `done` answers true. Answers false at once, without waiting, when
// a thread in `hold` waits (perhaps through others) for this one: two handlers cancelling each
// other's subscriptions on two threads would otherwise hang for ever. Threads blocked on anything
// else (a caller's own lock) are not seen: do not end a subscription while holding a lock that
// its handler takes.
bool waitUntil(std::unique_lock<std::mutex>& lock, const Hold& hold,
               const std::function<bool()>& done);

// Wakes the waiting threads after a hold has changed; under the lock.
void holdChanged();

// The subscribers of one subject, in the order they subscribed. Handlers run without the lock
// held, so a handler may subscribe, cancel or send again. Once a subscription has ended no
// delivery starts, and ending it waits for deliveries still in its handler on other threads.
template <typename... Args> class SubscriberList {
public:
    using Handler = std::function<void(const Args&...)>;

    struct Subscriber {
        explicit Subscriber(Handler handler) : handler(std::move(handler)) {}
        const Handler handler;
        // Set before the subscriber is added: a current-value subject's deliveries from this one
        // on reach it.
        std::uint64_t firstTicket = 0;
        bool active = true;
        Hold delivering;
    };
    using SubscriberPtr = std::shared_ptr<Subscriber>;

    static constexpr std::uint64_t everyTicket = std::numeric_limits<std::uint64_t>::max();

    static SubscriberPtr make(Handler handler) {
        return std::make_shared<Subscriber>(std::move(handler));
    }

    // Under the lock.
    void add(SubscriberPtr subscriber) { state_->subscribers.push_back(std::move(subscriber)); }

    AnyCancellable subscribe(Handler handler) {
        auto subscriber = make(std::move(handler));
        {
            auto lock = lockDeliveries();
            add(subscriber);
        }
        return cancellable(subscriber);
    }

    AnyCancellable cancellable(const SubscriberPtr& subscriber) const {
        return AnyCancellable(
            [list = std::weak_ptr<State>(state_), weak = std::weak_ptr<Subscriber>(subscriber)] {
                // Declared before the lock, so that the handler is released after it.
                auto ending = weak.lock();
                if (!ending)
                    return;
                auto state = list.lock();
                auto lock = lockDeliveries();
                ending->active = false;
                if (state)
                    std::erase(state->subscribers, ending);
                // A delivery on this thread is the caller itself, from inside the handler.
                waitUntil(lock, ending->delivering,
                          [&] { return !ending->delivering.isHeldByAnotherThread(); });
            });
    }

    // Calls the subscribers present now whose first ticket is at most `ticket`.
    void deliver(std::uint64_t ticket, const Args&... args) const {
        std::vector<SubscriberPtr> present;
        {
            auto lock = lockDeliveries();
            present = state_->subscribers;
        }
        for (const auto& subscriber : present)
            if (subscriber->firstTicket <= ticket)
                call(subscriber, args...);
    }

    static void call(const SubscriberPtr& subscriber, const Args&... args) {
        {
            auto lock = lockDeliveries();
            if (!subscriber->active)
                return;
            subscriber->delivering.enter();
        }
        struct Leave {
            Subscriber& subscriber;
            ~Leave() {
                auto lock = lockDeliveries();
                subscriber.delivering.leave();
                holdChanged();
            }
        } leave{*subscriber};
        subscriber->handler(args...);
    }

    std::size_t count() const {
        auto lock = lockDeliveries();
        return state_->subscribers.size();
    }

private:
    struct State {
        std::vector<SubscriberPtr> subscribers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace detail

// Sends each value to the subscribers present at that moment, on the sending thread; keeps
// nothing. Sends from several threads are delivered side by side.
template <typename T> class PassthroughSubject {
public:
    AnyCancellable sink(std::function<void(const T&)> handler) {
        return subscribers_.subscribe(std::move(handler));
    }
    void send(const T& value) const { subscribers_.deliver(Subscribers::everyTicket, value); }
    std::size_t subscriberCount() const { return subscribers_.count(); }

private:
    using Subscribers = detail::SubscriberList<T>;
    Subscribers subscribers_;
};

template <> class PassthroughSubject<void> {
public:
    AnyCancellable sink(std::function<void()> handler) {
        return subscribers_.subscribe(std::move(handler));
    }
    void send() const { subscribers_.deliver(Subscribers::everyTicket); }
    std::size_t subscriberCount() const { return subscribers_.count(); }

private:
    using Subscribers = detail::SubscriberList<>;
    Subscribers subscribers_;
};

// Holds the latest value; a new subscriber receives it at once, then every later value.
// Every subscriber sees the values in the order they were stored, from whichever thread: each
// send and each new subscriber's first value takes a ticket when the value is stored, and the
// tickets are delivered one after the other, each on the thread that took it. A send from
// inside a handler is delivered on the same thread once the delivery in progress has finished.
// A send that would wait for a thread waiting for it is handed to the thread whose turn it is.
// A handler that throws ends the delivery of that value; the exception reaches the sender and
// the values queued on its thread are dropped.
template <typename T> class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T value) : value_(std::make_shared<const T>(std::move(value))) {}
    CurrentValueSubject(const CurrentValueSubject&) = delete;
    CurrentValueSubject& operator=(const CurrentValueSubject&) = delete;

    T value() const {
        std::shared_ptr<const T> current;
        {
            auto lock = detail::lockDeliveries();
            current = value_;
        }
        return *current;
    }

    void send(T value) {
        auto stored = std::make_shared<const T>(std::move(value));
        // Released after the lock: a value's destructor may do anything.
        std::shared_ptr<const T> previous;
        auto lock = detail::lockDeliveries();
        previous = std::exchange(value_, stored);
        deliverInTurn(lock, Item{nextTicket_++, std::move(stored), std::this_thread::get_id(), {}});
    }

    AnyCancellable sink(std::function<void(const T&)> handler) {
        auto subscriber = Subscribers::make(std::move(handler));
        // Ends the subscription again when the first value throws.
        auto subscription = subscribers_.cancellable(subscriber);
        std::shared_ptr<const T> current;
        {
            auto lock = detail::lockDeliveries();
            auto self = std::this_thread::get_id();
            if (!turn_.isHeldBy(self)) {
                auto ticket = nextTicket_++;
                subscriber->firstTicket = ticket + 1;
                subscribers_.add(subscriber);
                deliverInTurn(lock, Item{ticket, value_, self, subscriber});
                return subscription;
            }
            // Inside a delivery on this thread, which holds the turn: the value stored last goes
            // to the new subscriber now, and the values stored from here on follow in order.
            subscriber->firstTicket = nextTicket_;
            subscribers_.add(subscriber);
            current = value_;
        }
        Subscribers::call(subscriber, *current);
        return subscription;
    }

    // The usual way to follow changes only: the current value is skipped.
    AnyCancellable sinkDroppingFirst(std::function<void(const T&)> handler) {
        auto subscriber = Subscribers::make(std::move(handler));
        {
            auto lock = detail::lockDeliveries();
            subscriber->firstTicket = nextTicket_;
            subscribers_.add(subscriber);
        }
        return subscribers_.cancellable(subscriber);
    }

    std::size_t subscriberCount() const { return subscribers_.count(); }

private:
    using Subscribers = detail::SubscriberList<T>;

    struct Item {
        std::uint64_t ticket;
        std::shared_ptr<const T> value;
        // The thread that delivers it; none once handed to whichever thread has the turn.
        std::optional<std::thread::id> sender;
        // A new subscriber's first value, for it alone.
        typename Subscribers::SubscriberPtr only;
    };

    // Under the lock; returns with it held, unless a handler threw.
    void deliverInTurn(std::unique_lock<std::mutex>& lock, Item item) {
        auto self = std::this_thread::get_id();
        queue_.push_back(std::move(item));
        if (turn_.isHeldBy(self))
            return;
        if (turn_.threads.empty())
            turn_.enter();
        for (;;) {
            if (turn_.isHeldBy(self)) {
                if (!queue_.empty() && (!queue_.front().sender || queue_.front().sender == self)) {
                    deliverFront(lock, self);
                    continue;
                }
                passTurn();
            }
            if (!queuedBy(self))
                return;
            if (!detail::waitUntil(lock, turn_, [&] { return turn_.isHeldBy(self); })) {
                for (auto& queued : queue_)
                    if (queued.sender == self)
                        queued.sender.reset();
                return;
            }
        }
    }

    void deliverFront(std::unique_lock<std::mutex>& lock, std::thread::id self) {
        try {
            auto item = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            if (item.only)
                Subscribers::call(item.only, *item.value);
            else
                subscribers_.deliver(item.ticket, *item.value);
        } catch (...) {
            // Destroyed once the lock is released.
            std::deque<Item> dropped;
            lock.lock();
            for (auto queued = queue_.begin(); queued != queue_.end();) {
                if (queued->sender == self) {
                    dropped.push_back(std::move(*queued));
                    queued = queue_.erase(queued);
                } else {
                    ++queued;
                }
            }
            passTurn();
            if (turn_.threads.empty()) {
                // No other thread has queued anything: what was handed to this one goes too.
                for (auto& queued : queue_)
                    dropped.push_back(std::move(queued));
                queue_.clear();
            }
            lock.unlock();
            throw;
        }
        lock.lock();
    }

    // To the thread of the next queued item, which delivers the items handed over before its
    // own; with nothing queued by a thread, the turn is free.
    void passTurn() {
        auto next = std::find_if(queue_.begin(), queue_.end(),
                                 [](const Item& queued) { return queued.sender.has_value(); });
        turn_.threads.clear();
        if (next != queue_.end())
            turn_.threads.push_back(*next->sender);
        detail::holdChanged();
    }

    bool queuedBy(std::thread::id thread) const {
        return std::any_of(queue_.begin(), queue_.end(),
                           [&](const Item& queued) { return queued.sender == thread; });
    }

    // All under the lock.
    std::shared_ptr<const T> value_;
    std::uint64_t nextTicket_ = 0;
    std::deque<Item> queue_;
    detail::Hold turn_;
    Subscribers subscribers_;
};

} // namespace ferrow::platform
