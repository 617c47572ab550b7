#include "Process/SignalWatcher.h"

#include "Foundation/MainQueue.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace ferrow::platform::process {

namespace {

// Written by the signal handler, read by the watcher's thread. Made once and never closed, so a
// handler still running while a watcher goes cannot write into a descriptor that was reused.
struct SignalPipe {
    int readEnd = -1;
    int writeEnd = -1;

    SignalPipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "signal pipe");
        readEnd = ends[0];
        writeEnd = ends[1];
        // A handler must never block, even on a pipe that is somehow full.
        ::fcntl(writeEnd, F_SETFL, ::fcntl(writeEnd, F_GETFL) | O_NONBLOCK);
    }
};

const SignalPipe& signalPipe() {
    static const SignalPipe pipe;
    return pipe;
}

// Lock-free, so that the handler may read it.
std::atomic<int> handlerPipe{-1};
std::atomic<bool> watching{false};
// Asks the reader to end; no signal has the number 0.
constexpr unsigned char stopByte = 0;

extern "C" void writeSignalNumber(int number) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (int fd = handlerPipe.load(); fd >= 0) [[maybe_unused]]
        auto written = ::write(fd, &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(MainQueue& queue, Handler handler, std::vector<int> signals)
    : queue_(queue), handler_(std::make_shared<Handler>(std::move(handler))),
      signals_(std::move(signals)) {
    const int writeEnd = signalPipe().writeEnd;
    if (watching.exchange(true))
        throw std::logic_error("a signal watcher already runs in this process");
    handlerPipe = writeEnd;
    reader_ = std::thread([this] { readSignals(); });
    // A handler rather than SIG_IGN: an ignored signal would stay ignored in the programs this
    // process starts.
    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : signals_) {
        struct sigaction old {};
        ::sigaction(signal, &action, &old);
        previous_.push_back(old);
    }
}

SignalWatcher::~SignalWatcher() {
    for (std::size_t i = 0; i < signals_.size(); ++i)
        ::sigaction(signals_[i], &previous_[i], nullptr);
    // Behind every signal already written, so the reader sees those first.
    const unsigned char byte = stopByte;
    while (::write(signalPipe().writeEnd, &byte, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    watching = false;
}

void SignalWatcher::readSignals() {
    bool delivered = false;
    for (;;) {
        unsigned char byte = stopByte;
        ssize_t count = ::read(signalPipe().readEnd, &byte, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || byte == stopByte)
            return;
        if (delivered)
            continue;
        delivered = true;
        queue_.post([weakHandler = std::weak_ptr<Handler>(handler_), signal = int(byte)] {
            if (auto handler = weakHandler.lock())
                (*handler)(signal);
        });
    }
}

} // namespace ferrow::platform::process
