/*
 * Checks what subjects promise when several threads send, subscribe and cancel at once. The first
 * part ends a subscription in five ways while its handler is held on another thread, and expects
 * each to return only after the handler has left. The CurrentValueOrdering tests check that values
 * are delivered one at a time and in one order for all subscribers. Promises and latches hold the
 * threads at the exact point under test, and Recorder collects the values under a lock.
 */
#include "Foundation/Subject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace ferrow::platform;
using namespace std::chrono_literals;

namespace {

// Long enough for a call that does not wait to have returned: used only to show that one has not.
bool returnsSoon(std::future<void>& done) {
    return done.wait_for(100ms) == std::future_status::ready;
}

// Values received on any thread, in the order received.
class Recorder {
public:
    void operator()(int value) {
        std::lock_guard lock(mutex_);
        values_.push_back(value);
    }
    std::vector<int> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> values_;
};

} // namespace

class SubscriptionEnding;

struct EndingCase {
    const char* name;
    std::function<void(SubscriptionEnding&)> end;
};

// A subscriber whose handler stops half-way on the sending thread until the test lets it go,
// then writes to state that its owner frees as soon as the subscription has ended.
class SubscriptionEnding : public ::testing::TestWithParam<EndingCase> {
public:
    PassthroughSubject<int> subject;
    std::unique_ptr<std::atomic<int>> state = std::make_unique<std::atomic<int>>(0);
    std::promise<void> entered, released;
    std::optional<AnyCancellable> subscription;

protected:
    void SetUp() override {
        // The raw counter does not keep state alive: a handler that outlasts its subscription
        // would write to freed memory. The shared future can be copied along with the handler.
        subscription = subject.sink(
            [this, counter = state.get(), release = released.get_future().share()](const int& v) {
                if (v == 1) {
                    entered.set_value();
                    release.wait();
                }
                ++*counter;
            });
    }
};

TEST_P(SubscriptionEnding, WaitsForTheHandlerRunningOnAnotherThread) {
    std::thread sender([&] { subject.send(1); });
    entered.get_future().wait();

    std::promise<void> ending, ended;
    auto endingSoon = ending.get_future();
    auto hasEnded = ended.get_future();
    std::thread owner([&] {
        ending.set_value();
        GetParam().end(*this);
        state.reset();
        ended.set_value();
    });
    // The owner must be running before the wait below, or its late start would look like a
    // subscription that waits for its handler.
    endingSoon.wait();
    // Cannot fail for slowness: the handler leaves only after released is set, so a correct end is
    // not reached by now however the threads are timed.
    EXPECT_FALSE(returnsSoon(hasEnded)) << "ended while the handler was still running";
    released.set_value();
    owner.join();
    sender.join();
    // A handler called once more would write to the freed state.
    subject.send(3);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SubscriptionEnding,
    ::testing::Values(
        EndingCase{"Cancel", [](SubscriptionEnding& f) { f.subscription->cancel(); }},
        EndingCase{"Destruction", [](SubscriptionEnding& f) { f.subscription.reset(); }},
        EndingCase{"MoveAssignment",
                   [](SubscriptionEnding& f) { *f.subscription = f.subject.sink([](int) {}); }},
        EndingCase{"CancelInAnotherSubjectsHandler",
                   [](SubscriptionEnding& f) {
                       PassthroughSubject<void> other;
                       auto inside = other.sink([&] { f.subscription->cancel(); });
                       other.send();
                   }},
        // Delivered on this thread too, the subscription ends only when the other thread leaves.
        EndingCase{"CancelInTheSameSubjectsHandler",
                   [](SubscriptionEnding& f) {
                       auto inside = f.subject.sink([&](int v) {
                           if (v == 2)
                               f.subscription->cancel();
                       });
                       f.subject.send(2);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubscriptionEndingEachOther, HandlersOnTwoThreadsBothReturn) {
    PassthroughSubject<void> first, second;
    AnyCancellable onFirst, onSecond;
    std::latch bothInside(2);
    onFirst = first.sink([&] {
        bothInside.arrive_and_wait();
        // Both handlers are inside by now, so each cancel can meet a handler that is itself
        // waiting in a cancel. If both simply waited for the other to leave, neither thread would
        // return.
        onSecond.cancel();
    });
    onSecond = second.sink([&] {
        bothInside.arrive_and_wait();
        onFirst.cancel();
    });
    std::thread one([&] { first.send(); });
    std::thread two([&] { second.send(); });
    one.join();
    two.join();
    EXPECT_EQ(first.subscriberCount() + second.subscriberCount(), 0u);
}

TEST(CurrentValueOrdering, ASendFromAnotherThreadWaitsForTheDeliveryInProgress) {
    CurrentValueSubject<int> subject(0);
    std::promise<void> entered, released;
    Recorder first, second;
    auto a = subject.sinkDroppingFirst([&, release = released.get_future().share()](int v) {
        first(v);
        if (v == 1) {
            entered.set_value();
            release.wait();
        }
    });
    auto b = subject.sinkDroppingFirst([&](int v) { second(v); });

    std::thread one([&] { subject.send(1); });
    entered.get_future().wait();
    std::promise<void> sent;
    auto hasSent = sent.get_future();
    std::thread two([&] {
        subject.send(2);
        sent.set_value();
    });
    // The new value can be read before it is delivered. Seeing it proves that the other thread is
    // inside send, so the wait below tests the delivery and not the thread's start.
    while (subject.value() != 2)
        std::this_thread::yield();
    EXPECT_FALSE(returnsSoon(hasSent)) << "2 was delivered while 1 was";
    released.set_value();
    one.join();
    two.join();
    EXPECT_EQ(first.values(), (std::vector<int>{1, 2}));
    EXPECT_EQ(second.values(), (std::vector<int>{1, 2}));
}

TEST(CurrentValueOrdering, ANewSubscriberGetsTheCurrentValueThenEveryLaterOne) {
    CurrentValueSubject<int> subject(1);
    Recorder seen;
    // Kept outside the handler so that it can be joined after sink returns. Its send waits for the
    // first delivery to end, so joining it inside the handler would hang.
    std::thread sender;
    std::promise<void> sent;
    auto subscription = subject.sink([&](int v) {
        seen(v);
        if (v != 1)
            return;
        sender = std::thread([&] {
            subject.send(2);
            sent.set_value();
        });
        while (subject.value() != 2)
            std::this_thread::yield();
        auto hasSent = sent.get_future();
        EXPECT_FALSE(returnsSoon(hasSent)) << "2 was delivered before the first value";
    });
    sender.join();
    EXPECT_EQ(seen.values(), (std::vector<int>{1, 2}));
}

TEST(CurrentValueOrdering, HandlersSendingToEachOthersSubjectsOnTwoThreadsDoNotHang) {
    CurrentValueSubject<int> first(0), second(0);
    Recorder onFirst, onSecond;
    std::latch bothInside(2);
    auto a = first.sink([&](int v) {
        onFirst(v);
        if (v == 1) {
            bothInside.arrive_and_wait();
            // Each thread sends to the subject that the other is delivering, from inside a
            // handler. If this send waited like one from outside a handler, the two would wait for
            // each other. The values sent here, 20 and 2, start no further sends.
            second.send(20);
        }
    });
    auto b = second.sink([&](int v) {
        onSecond(v);
        if (v == 10) {
            bothInside.arrive_and_wait();
            first.send(2);
        }
    });
    std::thread one([&] { first.send(1); });
    std::thread two([&] { second.send(10); });
    one.join();
    two.join();
    EXPECT_EQ(onFirst.values(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onSecond.values(), (std::vector<int>{0, 10, 20}));
}

TEST(CurrentValueOrdering, ConcurrentSendersAndSubscribersAgreeOnOneOrder) {
    constexpr int senders = 4, sendsEach = 200;
    CurrentValueSubject<int> subject(0);
    Recorder whole, other;
    auto a = subject.sinkDroppingFirst([&](int v) { whole(v); });
    auto b = subject.sinkDroppingFirst([&](int v) { other(v); });

    std::vector<std::thread> threads;
    for (int s = 1; s <= senders; ++s)
        threads.emplace_back([&, s] {
            // Sender 2 sends 2000 to 2199, so v / 1000 gives the sender and no value comes twice.
            for (int i = 0; i < sendsEach; ++i)
                subject.send(s * 1000 + i);
        });
    // Subscribers that come and go meanwhile must each see one stretch of the same order.
    std::vector<std::unique_ptr<Recorder>> passing;
    for (int i = 0; i < 50; ++i) {
        passing.push_back(std::make_unique<Recorder>());
        // std::ref because a Recorder holds a mutex and cannot be copied. The unique_ptr keeps its
        // address steady while the vector grows. The subscription ends with each turn of the loop.
        auto subscription = subject.sink(std::ref(*passing.back()));
        std::this_thread::yield();
    }
    for (auto& thread : threads)
        thread.join();

    auto order = whole.values();
    ASSERT_EQ(order.size(), std::size_t(senders * sendsEach));
    EXPECT_EQ(other.values(), order);
    EXPECT_EQ(order.back(), subject.value());
    for (int s = 1; s <= senders; ++s) {
        std::vector<int> fromOne;
        std::copy_if(order.begin(), order.end(), std::back_inserter(fromOne),
                     [&](int v) { return v / 1000 == s; });
        EXPECT_TRUE(std::is_sorted(fromOne.begin(), fromOne.end())) << "sender " << s;
    }
    // A subscriber that came before the first send starts with the initial value 0, which the two
    // full recorders dropped.
    order.insert(order.begin(), 0);
    for (const auto& recorder : passing) {
        auto seen = recorder->values();
        // Each sink gives at least the current value. An empty list would also pass the search
        // below, since an empty range is found anywhere.
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(std::search(order.begin(), order.end(), seen.begin(), seen.end()), order.end());
    }
}
