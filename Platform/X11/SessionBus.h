#pragma once

#include <glib.h>

#include <chrono>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace ferrow::platform::x11 {

struct VariantRelease {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantRelease>;

// A private connection to the session bus named by this process's environment, on which nothing
// waits past a deadline: a bus or a peer that does not answer in time (stopped, hung, gone) is a
// failed call, never a blocked caller. The connection is made on first use and again after it
// closes. Not for use from two threads at once.
class SessionBus {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    ~SessionBus();

    // The reply's body, of `replyType`; null when the call failed or was not answered before
    // `deadline`. Takes a floating `parameters`.
    VariantPtr call(const char* destination, const char* path, const char* interface,
                    const char* method, GVariant* parameters, const char* replyType,
                    Deadline deadline);

    // Sends a call without waiting for its answer, behind every call sent before it: what puts
    // back a change whose answer never came, should the peer carry it out later. True once the
    // message has left this process.
    bool post(const char* destination, const char* path, const char* interface, const char* method,
              GVariant* parameters);

    // The last failure, for the log.
    const std::string& failure() const { return failure_; }
    // The D-Bus error the peer answered the last failed call with; empty when it did not answer.
    const std::string& errorName() const { return errorName_; }

private:
    GDBusConnection* connection(Deadline deadline);
    // Runs this connection's context until `done` holds or the deadline passes.
    bool runUntil(const bool& done, Deadline deadline);

    GMainContext* context_;
    GDBusConnection* connection_ = nullptr;
    std::string failure_;
    std::string errorName_;
};

// Runs the context until `done` holds or the deadline passes; whether it held.
bool runContextUntil(GMainContext* context, const bool& done, SessionBus::Deadline deadline);

// dconf shares GIO's connection to the session bus, which by default ends its process with
// SIGTERM when the bus goes away; that is no reason for Ferrow or its guard to go. Asks for the
// connection without waiting, on the thread-default context: the answer comes when that context
// next runs, and sets the flag returned.
std::shared_ptr<const bool> keepProcessWhenSharedBusCloses();

} // namespace ferrow::platform::x11
