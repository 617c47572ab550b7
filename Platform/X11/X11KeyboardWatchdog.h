#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ferrow::platform::x11 {

// Notices a main thread that leaves key events unserved, so that a grab it holds can be let go:
// a key event that waits longer than the limit, counted from its arrival or from the last one
// the main thread served, makes the watchdog expire. Its thread exists only while armed (while
// a grab is held) and sleeps without a time limit while no key waits, so an idle desktop never
// wakes it.
class X11KeyboardWatchdog {
public:
    using Expired = std::function<void()>;
    // The name of the thread while armed, for tools and tests.
    static constexpr const char* threadName = "key-watchdog";

    explicit X11KeyboardWatchdog(std::chrono::milliseconds limit) : limit_(limit) {}
    X11KeyboardWatchdog(const X11KeyboardWatchdog&) = delete;
    X11KeyboardWatchdog& operator=(const X11KeyboardWatchdog&) = delete;
    ~X11KeyboardWatchdog() { disarm(); }

    // Main thread. `expired` runs at most once, on the watchdog's thread; the watchdog stays
    // spent until it is armed again. Arming an armed watchdog does nothing.
    void arm(Expired expired);
    // Main thread: ends the thread, after an expiry under way has run.
    void disarm();
    // Main thread: whether it expired since it was armed.
    bool hasExpired() const;

    // Any thread (the one reading events): a key event came in.
    void keyArrived();
    // Main thread: a key event was handled.
    void keyServed();

private:
    using SteadyClock = std::chrono::steady_clock;
    void watch(const Expired& expired);

    const std::chrono::milliseconds limit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool stopping_ = false;
    bool expired_ = false;
    // Counted since armed; served never passes arrived.
    std::uint64_t arrived_ = 0;
    std::uint64_t served_ = 0;
    std::optional<SteadyClock::time_point> deadline_;
    std::thread thread_;
};

} // namespace ferrow::platform::x11
