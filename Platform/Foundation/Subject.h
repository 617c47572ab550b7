#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// Subscribers of one subject. Delivery runs without the internal lock held, so a subscriber may
// subscribe, cancel or send again; a subscriber cancelled during a delivery is not called after.
template <typename... Args> class SubscriberList {
public:
    using Handler = std::function<void(const Args&...)>;

    AnyCancellable add(Handler handler) {
        std::uint64_t id;
        {
            std::lock_guard lock(state_->mutex);
            id = state_->nextID++;
            state_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
        }
        std::weak_ptr<State> weak = state_;
        return AnyCancellable([weak, id] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->handlers.erase(id);
            }
        });
    }

    void send(const Args&... args) const {
        std::vector<std::uint64_t> ids;
        {
            std::lock_guard lock(state_->mutex);
            for (const auto& entry : state_->handlers)
                ids.push_back(entry.first);
        }
        for (auto id : ids) {
            std::shared_ptr<Handler> handler;
            {
                std::lock_guard lock(state_->mutex);
                auto found = state_->handlers.find(id);
                if (found == state_->handlers.end())
                    continue;
                handler = found->second;
            }
            (*handler)(args...);
        }
    }

    std::size_t count() const {
        std::lock_guard lock(state_->mutex);
        return state_->handlers.size();
    }

private:
    struct State {
        std::mutex mutex;
        std::uint64_t nextID = 0;
        std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace detail

// Sends each value to the subscribers present at that moment; keeps nothing.
template <typename T> class PassthroughSubject {
public:
    AnyCancellable sink(std::function<void(const T&)> handler) {
        return subscribers_.add(std::move(handler));
    }
    void send(const T& value) const { subscribers_.send(value); }
    std::size_t subscriberCount() const { return subscribers_.count(); }

private:
    detail::SubscriberList<T> subscribers_;
};

template <> class PassthroughSubject<void> {
public:
    AnyCancellable sink(std::function<void()> handler) {
        return subscribers_.add(std::move(handler));
    }
    void send() const { subscribers_.send(); }
    std::size_t subscriberCount() const { return subscribers_.count(); }

private:
    detail::SubscriberList<> subscribers_;
};

// Holds the latest value; a new subscriber receives it at once, then every later value.
template <typename T> class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T value) : value_(std::move(value)) {}

    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void send(T value) {
        {
            std::lock_guard lock(mutex_);
            value_ = value;
        }
        subscribers_.send(value);
    }

    AnyCancellable sink(std::function<void(const T&)> handler) {
        auto first = value();
        handler(first);
        return subscribers_.add(std::move(handler));
    }

    // The usual way to follow changes only: the current value is skipped.
    AnyCancellable sinkDroppingFirst(std::function<void(const T&)> handler) {
        return subscribers_.add(std::move(handler));
    }

    std::size_t subscriberCount() const { return subscribers_.count(); }

private:
    mutable std::mutex mutex_;
    T value_;
    detail::SubscriberList<T> subscribers_;
};

} // namespace ferrow::platform
