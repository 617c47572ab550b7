// The X connection against a real server: property readers over what a client may really set,
// X errors as values, events handed out on the main queue, and a server that goes away.

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UTF8.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/XServer.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace ferrow;
using platform::x11::XConnection;

namespace {

// Gives each test a server, a connection and a window of its own. Tests write properties over the
// same connection they read from, and an X server handles one connection's requests in order, so a
// read sees the write before it.
class XConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.failure();
        auto opened = XConnection::open(queue);
        ASSERT_TRUE(opened.connection) << opened.reason;
        x = std::move(opened.connection);
        window = xcb_generate_id(x->connection());
        // The window is never mapped by the fixture; properties and their change events do not
        // need it on screen.
        xcb_create_window(x->connection(), XCB_COPY_FROM_PARENT, window, x->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    }

    // The count is in items of the given format, not in bytes: 16 bytes at format 32 are 4 items.
    // The request is neither checked nor flushed. A later request that waits for a reply sends it
    // out; a test that waits for events has to flush.
    void set(const char* name, const char* type, std::uint8_t format, const void* data,
             std::uint32_t count) {
        xcb_change_property(x->connection(), XCB_PROP_MODE_REPLACE, window, x->atom(name),
                            x->atom(type), format, count, data);
    }

    // Members are destroyed in reverse order, so the connection goes before the queue it was
    // opened with and before the server.
    ferrow::testing::XServer server;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    std::unique_ptr<XConnection> x;
    xcb_window_t window = XCB_NONE;
};

// What a reader answered, as text: "none" for nothing, numbers joined by commas.
using Reader = std::function<std::string(XConnection&, xcb_window_t)>;

std::string shown(const std::optional<std::string>& text) {
    return text ? *text : "none";
}

// A list that is present but empty gives an empty string, which keeps it apart from "none". The
// comma is added once the text has content, so 1, 2, 20, 5 gives "1,2,20,5".
std::string shown(const std::optional<std::vector<std::uint32_t>>& numbers) {
    if (!numbers)
        return "none";
    std::string text;
    for (auto number : *numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

// The atom is looked up when the reader runs, because no connection exists while the table is
// built. The lambda keeps the bare pointer, so the name must outlive it, as string literals do.
Reader textOf(const char* name) {
    return
        [name](XConnection& x, xcb_window_t window) { return shown(x.text(window, x.atom(name))); };
}

Reader cardinalsOf(const char* name) {
    return [name](XConnection& x, xcb_window_t window) {
        return shown(x.cardinals(window, x.atom(name)));
    };
}

// The type and format are those written, while the reader decides what is looked for; rows that
// differ between the two test the refusals.
struct PropertyRow {
    const char* name;
    const char* property;
    const char* type;
    std::uint8_t format;
    std::string bytes; // for format 8; 32-bit items are given as their bytes
    Reader read;
    std::string expected;
};

void PrintTo(const PropertyRow& row, std::ostream* out) {
    *out << row.name;
}

// Passing the length keeps the zero bytes inside the numbers: four values give a string of 16
// bytes. The bytes are in the machine's own order, which is how xcb takes 32-bit items.
std::string longs(std::vector<std::uint32_t> values) {
    return {reinterpret_cast<const char*>(values.data()), values.size() * 4};
}

class XPropertyReading : public XConnectionTest,
                         public ::testing::WithParamInterface<PropertyRow> {};

TEST_P(XPropertyReading, ReadsOnlyWhatHasTheRightShape) {
    const auto& row = GetParam();
    // Turns bytes into items: the 16 bytes of the Cardinals row at format 32 give 4, and "abcd" at
    // format 16 gives 2.
    const auto count =
        static_cast<std::uint32_t>(row.bytes.size() / (row.format == 8 ? 1 : row.format / 8));
    set(row.property, row.type, row.format, row.bytes.data(), count);
    EXPECT_EQ(row.read(*x, window), row.expected);
}

// In the InvalidUtf8ReplacedPerByte row, \xFF can start no character and \xC3 lacks its second
// byte, so each becomes one U+FFFD and the "(" after them is kept. The CountedNulDropped row gives
// its length as 6, or the NUL would not reach the property.
INSTANTIATE_TEST_SUITE_P(
    Rows, XPropertyReading,
    ::testing::Values(PropertyRow{"Utf8", "_NET_WM_NAME", "UTF8_STRING", 8, "Résumé 🎉",
                                  textOf("_NET_WM_NAME"), "Résumé 🎉"},
                      PropertyRow{"Latin1", "WM_NAME", "STRING", 8, "Caf\xE9 cr\xE8me",
                                  textOf("WM_NAME"), "Café crème"},
                      // As Xlib writes "Русский 日本語 ü": ISO 8859-5, JIS X 0208, Latin-1.
                      PropertyRow{"CompoundText", "WM_NAME", "COMPOUND_TEXT", 8,
                                  "\x1b-L\xc0\xe3\xe1\xe1\xda\xd8\xd9 \x1b$(BF|K\\8l\x1b(B "
                                  "\x1b-A\xfc",
                                  textOf("WM_NAME"), "Русский 日本語 ü"},
                      PropertyRow{"InvalidUtf8ReplacedPerByte", "_NET_WM_NAME", "UTF8_STRING", 8,
                                  "a\xFF\xC3(b", textOf("_NET_WM_NAME"), "a\uFFFD\uFFFD(b"},
                      PropertyRow{"CountedNulDropped", "_NET_WM_NAME", "UTF8_STRING", 8,
                                  std::string("Title\0", 6), textOf("_NET_WM_NAME"), "Title"},
                      PropertyRow{"TextOfWrongType", "_NET_WM_NAME", "CARDINAL", 32, longs({7}),
                                  textOf("_NET_WM_NAME"), "none"},
                      PropertyRow{"TextOfWrongFormat", "_NET_WM_NAME", "UTF8_STRING", 16, "abcd",
                                  textOf("_NET_WM_NAME"), "none"},
                      PropertyRow{"Cardinals", "_NET_FRAME_EXTENTS", "CARDINAL", 32,
                                  longs({1, 2, 20, 5}), cardinalsOf("_NET_FRAME_EXTENTS"),
                                  "1,2,20,5"},
                      PropertyRow{"CardinalsOfWrongType", "_NET_WM_PID", "STRING", 8, "1234",
                                  cardinalsOf("_NET_WM_PID"), "none"},
                      PropertyRow{"CardinalsOfWrongFormat", "_NET_WM_PID", "CARDINAL", 16,
                                  "\x01\x02", cardinalsOf("_NET_WM_PID"), "none"},
                      PropertyRow{"TitleFallsBackToWmName", "_NET_WM_NAME", "ATOM", 32, longs({1}),
                                  [](XConnection& x, xcb_window_t window) {
                                      // The row itself has written _NET_WM_NAME with a type that
                                      // is not text. WM_NAME is added here so that title has
                                      // something to fall back to; its length of 5 leaves out the
                                      // closing NUL.
                                      const char name[] = "Plain";
                                      xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE,
                                                          window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                                          8, 5, name);
                                      return shown(x.title(window));
                                  },
                                  "Plain"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XConnectionTest, MissingPropertiesAndGoneWindowsReadAsNothing) {
    // The window exists but SetUp gave it no properties; below, the window itself is gone. Both
    // must read as nothing.
    EXPECT_FALSE(x->text(window, x->atom("_NET_WM_NAME")));
    EXPECT_FALSE(x->cardinals(window, x->atom("_NET_WM_PID")));
    xcb_destroy_window(x->connection(), window);
    EXPECT_FALSE(x->title(window));
    EXPECT_FALSE(x->wmClass(window));
}

TEST_F(XConnectionTest, AbsurdLengthsAreCutAtTheCap) {
    // Three-byte characters past the cap: the read ends on a whole character.
    std::string euros;
    // One three-byte character per byte of the cap makes a text three times as long as the cap.
    for (std::uint32_t i = 0; i < XConnection::kMaxTextBytes; ++i)
        euros += "€";
    set("_NET_WM_NAME", "UTF8_STRING", 8, euros.data(), static_cast<std::uint32_t>(euros.size()));
    auto title = x->text(window, x->atom("_NET_WM_NAME"));
    ASSERT_TRUE(title);
    // The integer division rounds down to whole characters: a cap of 100 would give 99. The next
    // check makes sure that the cut character was dropped and not replaced by U+FFFD.
    EXPECT_EQ(title->size(), XConnection::kMaxTextBytes / 3 * 3);
    EXPECT_EQ(title->find("\uFFFD"), std::string::npos);

    std::vector<std::uint32_t> many(XConnection::kMaxListItems * 2, 9);
    set("_NET_WM_STATE", "ATOM", 32, many.data(), static_cast<std::uint32_t>(many.size()));
    auto atoms = x->atoms(window, x->atom("_NET_WM_STATE"));
    ASSERT_TRUE(atoms);
    EXPECT_EQ(atoms->size(), XConnection::kMaxListItems);
}

TEST_F(XConnectionTest, BrokenCompoundTextReadsAsValidTextOrNothing) {
    // The last entry needs its explicit length of 7; built from the bare literal, it would end at
    // the first NUL, after "a".
    const std::vector<std::string> broken{
        "\x1b$(B\xff\xfe",                 // bytes outside the two-byte set
        "\x1b%/1\x80\x80",                 // an extended segment cut short
        "abc\x1b",                         // an escape at the end
        "\x1b$(BF",                        // half a character, as a capped read leaves it
        std::string("a\0\x1b-L\xc0\0", 7), // items around a NUL
    };
    // Each round replaces WM_NAME, and _NET_WM_NAME is not set in this test, so title has just
    // these bytes to go by.
    for (const auto& bytes : broken) {
        SCOPED_TRACE(bytes);
        set("WM_NAME", "COMPOUND_TEXT", 8, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        auto title = x->title(window);
        // Both giving up and repairing the text are accepted; what must not come out is invalid
        // UTF-8.
        EXPECT_TRUE(!title || platform::utf8::isValid(*title));
    }
}

TEST_F(XConnectionTest, CheckedRequestOnAGoneWindowGivesBadWindow) {
    xcb_destroy_window(x->connection(), window);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    auto error = x->check(
        xcb_change_window_attributes_checked(x->connection(), window, XCB_CW_EVENT_MASK, &mask));
    ASSERT_TRUE(error);
    // XCB_WINDOW is xcb's name for the BadWindow error code, not a window.
    EXPECT_EQ(error->code, XCB_WINDOW);
    EXPECT_EQ(error->resourceID, window);
    // Tells an error about one request from a broken connection, after which no request could
    // succeed.
    EXPECT_FALSE(error->connectionLost);
    // The connection goes on.
    EXPECT_FALSE(x->check(xcb_map_window_checked(x->connection(), x->root())));
}

TEST_F(XConnectionTest, EventsReachHandlersOnTheMainThreadWhenTheQueueRuns) {
    std::vector<std::thread::id> threads;
    std::vector<xcb_atom_t> changed;
    x->addEventHandler([&](const xcb_generic_event_t& event) {
        // The top bit of response_type marks events that a client sent with SendEvent; masking it
        // leaves the plain event type.
        if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return;
        threads.push_back(std::this_thread::get_id());
        changed.push_back(reinterpret_cast<const xcb_property_notify_event_t&>(event).atom);
    });
    // Must come before the write, since the server reports property changes only to clients that
    // have already asked for them.
    x->selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    const char name[] = "x";
    set("WM_NAME", "STRING", 8, name, 1);
    // Nothing after the write waits for a reply, so without this it could stay in xcb's output
    // buffer.
    x->flush();
    // The watcher thread signals the queue's source; only running the queue hands events out.
    ASSERT_TRUE(ferrow::testing::waitUntil([&] {
        ferrow::testing::runUntilIdle(queue);
        return !changed.empty();
    }));
    EXPECT_EQ(changed.front(), XCB_ATOM_WM_NAME);
    // The handler just records its thread, and the comparison is made here, once the events are
    // in.
    for (auto thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

// The context switches of the thread that waits on the descriptor, found by its name.
std::optional<long long> watcherSwitches() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Linux keeps at most 15 characters of a thread's name in comm, so a longer
        // kWatcherThreadName would not be found.
        if (name != XConnection::kWatcherThreadName)
            continue;
        std::ifstream status(task.path() / "status");
        // Two lines of status match, the voluntary and the nonvoluntary switches, and both are
        // added: 12 and 3 give 15.
        long long switches = 0;
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                switches += std::stoll(line.substr(line.find(':') + 1));
        return switches;
    }
    // No thread has that name, which is different from a watcher with 0 switches.
    return std::nullopt;
}

TEST_F(XConnectionTest, AnIdleConnectionNeverWakesItsWatcher) {
    x->flush();
    ferrow::testing::runUntilIdle(queue);
    // Whatever the set-up sent has come back by now.
    x->reply(xcb_get_input_focus_reply, xcb_get_input_focus(x->connection()));
    // Gives the watcher time to go back to waiting after the set-up traffic, so that those
    // switches fall before the first count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto before = watcherSwitches();
    ASSERT_TRUE(before);
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    // A watcher that woke every 100 ms would have added about three switches by now. The check
    // also fails if the thread has gone, as an empty answer differs from a number.
    EXPECT_EQ(watcherSwitches(), before);
}

TEST_F(XConnectionTest, EventsXcbQueuedWhileAnotherReplyWasReadAreHandedOutBeforeTheQueueWaits) {
    int changes = 0;
    x->addEventHandler([&](const xcb_generic_event_t& event) {
        changes += (event.response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
    });
    x->selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    const char name[] = "x";
    set("WM_NAME", "STRING", 8, name, 1);
    // A reply taken with xcb itself reads the event into xcb's queue, unless the watcher was
    // quicker; either way it is handed out.
    std::free(
        xcb_get_input_focus_reply(x->connection(), xcb_get_input_focus(x->connection()), nullptr));
    EXPECT_TRUE(ferrow::testing::waitUntil([&] {
        // An event already in xcb's queue leaves nothing to read on the descriptor, so the watcher
        // may have nothing to signal. This call runs the step the queue takes before it waits.
        queue.beforeWaiting();
        ferrow::testing::runUntilIdle(queue);
        // One write must give exactly one event; a second delivery within the same pass would
        // leave the count past 1 and the wait unmet.
        return changes == 1;
    }));
}

TEST_F(XConnectionTest, LostServerIsToldOnceAndRequestsFailAtOnce) {
    int lost = 0;
    x->addLostHandler([&] { ++lost; });
    server.stopServer();
    ASSERT_TRUE(ferrow::testing::waitUntil([&] {
        ferrow::testing::runUntilIdle(queue);
        x->dispatchEvents();
        return lost > 0;
    }));
    // Dispatches and runs the queue again after the loss was told, so that a second notice would
    // raise the count to 2.
    x->dispatchEvents();
    ferrow::testing::runUntilIdle(queue);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(x->isLost());
    EXPECT_FALSE(x->title(window));
    auto error = x->check(xcb_map_window_checked(x->connection(), window));
    ASSERT_TRUE(error);
    // Unlike the error for a gone window, this one must say that the connection itself has ended.
    EXPECT_TRUE(error->connectionLost);
    EXPECT_FALSE(x->sendAndWait([] {}, [](const xcb_generic_event_t&) { return true; },
                                std::chrono::seconds(5)));
}

// Xlib's own connection, opened for COMPOUND_TEXT, must not end the process when it breaks.
TEST_F(XConnectionTest, ALostServerAfterACompoundTitleLeavesTheProcessRunning) {
    const std::string bytes = "\x1b-L\xc0";
    set("WM_NAME", "COMPOUND_TEXT", 8, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // This read has to come before the server stops, as it is what makes the compound text be
    // converted. The expected letter is the Cyrillic one that begins "Русский" in the table above,
    // not a Latin P.
    ASSERT_EQ(x->title(window), "Р");
    server.stopServer();
    ASSERT_TRUE(ferrow::testing::waitUntil([&] {
        x->dispatchEvents();
        return x->isLost();
    }));
    EXPECT_FALSE(x->title(window));
    // Closing the broken connection is part of the test. Xlib's default answer to a lost server is
    // to exit the process, so reaching the next line is the result.
    x.reset();
    SUCCEED() << "still here";
}

TEST(XConnectionOpening, NoServerGivesAReason) {
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    // The display is named outright, so a DISPLAY set in the environment plays no part. The reason
    // must repeat that name, which tells the user where the connection was tried.
    auto opened = XConnection::open(queue, ":987");
    EXPECT_FALSE(opened.connection);
    EXPECT_NE(opened.reason.find(":987"), std::string::npos);
}

} // namespace
