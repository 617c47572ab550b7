/*
 * Turns asynchronous GIO D-Bus work into calls that end by a deadline, by running a private main
 * context until a flag is set or the time is up. A method call first obtains the connection,
 * opening one if there is none or it has closed, then spends what is left of the same deadline on
 * the call itself. Sending without an answer relies on the connection already open and does not
 * open one. State shared with a completion lives on the heap, so a completion arriving after the
 * wait still finds it and frees it.
 */
#include "X11/SessionBus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>

namespace ferrow::platform::x11 {
namespace {

// The address as the session's programs find it, without GIO's fallback of starting a bus of
// its own: a bus nobody else uses would take changes no manager sees.
std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code error;
        const auto socket = std::filesystem::path(runtime) / "bus";
        if (std::filesystem::exists(socket, error))
            return "unix:path=" + socket.string();
    }
    return {};
}

constexpr auto kFlushTimeLimit = std::chrono::milliseconds(500);

// Whole milliseconds, rounded down and never negative: 1.9 ms left gives 1, while 0.9 ms gives 0,
// which the callers treat as expired.
int millisecondsLeft(SessionBus::Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Shared by the connecting call and its completion, which may come after the caller gave up.
struct Attempt {
    GDBusConnection* connection = nullptr;
    GError* error = nullptr;
    bool finished = false;
    bool abandoned = false;
    // The connection is released here only when the attempt was abandoned; otherwise the waiting
    // call has taken it over. The error belongs to the attempt in either case.
    ~Attempt() {
        if (abandoned && connection)
            g_object_unref(connection);
        if (error)
            g_error_free(error);
    }
};

void connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* attempt = static_cast<Attempt*>(data);
    attempt->connection = g_dbus_connection_new_for_address_finish(result, &attempt->error);
    attempt->finished = true;
    // Once the caller has given up nobody else holds the attempt, so it is freed here along with a
    // connection that came too late. Otherwise the caller, still waiting, reads and deletes it.
    if (attempt->abandoned)
        delete attempt;
}

} // namespace

SessionBus::SessionBus() : context_(g_main_context_new()) {}

SessionBus::~SessionBus() {
    if (connection_)
        g_object_unref(connection_);
    g_main_context_unref(context_);
}

bool SessionBus::runUntil(const bool& done, Deadline deadline) {
    return runContextUntil(context_, done, deadline);
}

GDBusConnection* SessionBus::connection(Deadline deadline) {
    if (connection_ && !g_dbus_connection_is_closed(connection_))
        return connection_;
    if (connection_) {
        g_object_unref(connection_);
        connection_ = nullptr;
    }
    const std::string address = sessionBusAddress();
    if (address.empty()) {
        failure_ = "no session bus";
        return nullptr;
    }
    // GIO delivers a completion to the context that is thread-default when the operation starts.
    // Pushing the private one lets runUntil receive it without dispatching the sources of the
    // thread's usual context.
    g_main_context_push_thread_default(context_);
    GCancellable* cancellable = g_cancellable_new();
    auto* attempt = new Attempt;
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, connected, attempt);
    const bool finished = runUntil(attempt->finished, deadline);
    g_main_context_pop_thread_default(context_);
    if (!finished) {
        // The completion frees the attempt whenever this context runs it.
        g_cancellable_cancel(cancellable);
        // Nothing runs the context between the cancel and this line, so the completion cannot miss
        // the flag.
        attempt->abandoned = true;
        g_object_unref(cancellable);
        failure_ = "the session bus did not answer in time";
        return nullptr;
    }
    g_object_unref(cancellable);
    connection_ = attempt->connection;
    attempt->connection = nullptr;
    if (!connection_)
        failure_ = attempt->error ? attempt->error->message : "cannot reach the session bus";
    else
        g_dbus_connection_set_exit_on_close(connection_, FALSE);
    delete attempt;
    return connection_;
}

VariantPtr SessionBus::call(const char* destination, const char* path, const char* interface,
                            const char* method, GVariant* parameters, const char* replyType,
                            Deadline deadline) {
    // Sinking the floating reference makes `owned` the holder, so the parameters are released on
    // every way out, also when no connection can be had.
    if (parameters)
        g_variant_ref_sink(parameters);
    VariantPtr owned(parameters);
    errorName_.clear();
    GDBusConnection* bus = connection(deadline);
    // Measured after connecting, because both steps share one deadline: with 1000 ms allowed and
    // 300 ms spent connecting, the bus call gets 700 ms.
    const int left = millisecondsLeft(deadline);
    if (!bus || left == 0) {
        if (bus)
            failure_ = "no time left";
        return nullptr;
    }
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, destination, path, interface, method, parameters,
                                    replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, left, nullptr, &error);
    if (!reply) {
        failure_ = std::string(method) + ": " + (error ? error->message : "no answer");
        // A local failure such as a timeout has no remote error name, so errorName_ then stays
        // empty, as cleared above.
        if (error && g_dbus_error_is_remote_error(error)) {
            gchar* name = g_dbus_error_get_remote_error(error);
            errorName_ = name;
            g_free(name);
        }
        if (error)
            g_error_free(error);
    }
    return VariantPtr(reply);
}

bool SessionBus::post(const char* destination, const char* path, const char* interface,
                      const char* method, GVariant* parameters) {
    GDBusMessage* message = g_dbus_message_new_method_call(destination, path, interface, method);
    g_dbus_message_set_body(message, parameters);
    g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    // Only an open connection keeps the order behind the unanswered call.
    bool sent = connection_ && !g_dbus_connection_is_closed(connection_) &&
                g_dbus_connection_send_message(connection_, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE,
                                               nullptr, nullptr);
    g_object_unref(message);
    if (sent) {
        // Written before this process may end; a stopped bus still takes it into its socket.
        // The flag is the completion's to free when it comes after the wait.
        auto* flush = new Attempt;
        g_main_context_push_thread_default(context_);
        g_dbus_connection_flush(
            connection_, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* flush = static_cast<Attempt*>(data);
                g_dbus_connection_flush_finish(G_DBUS_CONNECTION(source), result, nullptr);
                flush->finished = true;
                if (flush->abandoned)
                    delete flush;
            },
            flush);
        // The wait has its own limit of 500 ms, as the caller passes no deadline. If it runs out,
        // the answer is false although the message is already queued.
        sent = runUntil(flush->finished, std::chrono::steady_clock::now() + kFlushTimeLimit);
        g_main_context_pop_thread_default(context_);
        if (sent)
            delete flush;
        else
            flush->abandoned = true;
    }
    return sent;
}

bool runContextUntil(GMainContext* context, const bool& done, SessionBus::Deadline deadline) {
    // Checked before the deadline, so a flag set during the last iteration still counts, and one
    // already set succeeds even when the time is up.
    while (!done) {
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return false;
        // Wakes the context at the deadline at the latest.
        GSource* timer = g_timeout_source_new(static_cast<guint>(left));
        g_source_set_callback(
            timer, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(timer, context);
        // One iteration may dispatch some other source than the awaited one; the loop then
        // measures the time again.
        g_main_context_iteration(context, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
    }
    return true;
}

std::shared_ptr<const bool> keepProcessWhenSharedBusCloses() {
    auto answered = std::make_shared<bool>(false);
    g_bus_get(
        G_BUS_TYPE_SESSION, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Owns the heap copy of the shared_ptr made for this callback and frees it on return.
            // The flag is set even when no bus could be had, so that somebody waiting for it is
            // not held up by the failure.
            std::unique_ptr<std::shared_ptr<bool>> flag(static_cast<std::shared_ptr<bool>*>(data));
            if (GDBusConnection* bus = g_bus_get_finish(result, nullptr)) {
                g_dbus_connection_set_exit_on_close(bus, FALSE);
                g_object_unref(bus);
            }
            **flag = true;
        },
        new std::shared_ptr<bool>(answered));
    return answered;
}

} // namespace ferrow::platform::x11
