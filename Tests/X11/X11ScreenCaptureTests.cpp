// Window pictures on a real X server: the listing of the manager's client windows, captures of
// windows the tests paint, the previews made from them, and every way a capture can fail.

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/ScreenCaptureThumbnails.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/XServer.h"
#include "X11/X11Desktop.h"
#include "X11/X11ScreenCapture.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace ferrow;
namespace sc = platform::screencapture;
using platform::x11::X11ScreenCapture;
using platform::x11::XConnection;

namespace ferrow::platform::cf {
// Lets a failed comparison print the rectangle as "(101, 140) 300 x 200". googletest finds it by
// argument-dependent lookup, so it has to stand in Rect's own namespace.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ") " << rect.size.width << " x "
         << rect.size.height;
}
} // namespace ferrow::platform::cf

namespace {

// How long a test waits for one answer unless it passes a longer limit, as the very large windows
// do.
constexpr auto kAnswerTimeLimit = std::chrono::seconds(5);

// What a completion received, how often, and on which thread.
template <typename Result> class Answer {
public:
    std::function<void(Result)> completion() {
        // The callback holds its own share of the state, so an answer that arrives after the test
        // gave up waiting still has somewhere to go.
        return [state = state_](Result result) {
            std::lock_guard lock(state->mutex);
            // Counted and not just flagged, so that a second call shows up; the result of the
            // latest call is the one kept.
            ++state->calls;
            state->thread = std::this_thread::get_id();
            state->result = std::move(result);
            state->changed.notify_all();
        };
    }
    // Returns a copy of the result, or nothing once the limit has passed. The condition is tested
    // before sleeping, so an answer that came before the call is not missed.
    std::optional<Result> wait(std::chrono::seconds limit = kAnswerTimeLimit) const {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, limit, [&] { return state_->calls > 0; });
        return state_->result;
    }
    int calls() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }
    // The thread of the latest call, or an id that stands for no thread while there has been none.
    std::thread::id thread() const {
        std::lock_guard lock(state_->mutex);
        return state_->thread;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int calls = 0;
        std::thread::id thread;
        std::optional<Result> result;
    };
    // Copies of an Answer share this state. The fixture relies on that when it stores a copy to
    // read the number of calls at the end.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// An empty picture does not count as solid; all_of alone would accept it.
bool isSolid(const platform::cg::CGImage& image, std::uint32_t colour) {
    return !image.pixels.empty() &&
           std::all_of(image.pixels.begin(), image.pixels.end(),
                       [&](std::uint32_t pixel) { return pixel == colour; });
}

// Pixels are stored row by row: in a picture 200 wide, (199, 49) is index 49 x 200 + 199 = 9999.
// An index past the end throws and so fails the test.
std::uint32_t pixelAt(const platform::cg::CGImage& image, int x, int y) {
    return image.pixels.at(static_cast<std::size_t>(y * image.width + x));
}

// A window the test makes itself, outside the manager's care (override-redirect), so that its
// place, border and visual are exactly as asked.
struct OwnWindow {
    // The tests name these fields in designated initialisers, which must follow the order of
    // declaration, so moving a field breaks them. The default place and size also put two default
    // windows exactly on top of each other.
    std::int16_t x = 900;
    std::int16_t y = 500;
    std::uint16_t width = 200;
    std::uint16_t height = 100;
    std::uint32_t background = 0;
    // Drawn by the test after mapping, on a window without a background that the server could
    // paint by itself.
    std::optional<std::uint32_t> drawn{};
    std::uint16_t border = 0;
    std::uint32_t borderColour = 0;
    std::uint8_t depth = XCB_COPY_FROM_PARENT;
    xcb_visualid_t visual = XCB_COPY_FROM_PARENT;
    std::uint16_t windowClass = XCB_WINDOW_CLASS_INPUT_OUTPUT;
    // Set to false for a window that is to get children before it is shown, and for those
    // children.
    bool mapped = true;
    // XCB_NONE puts the window directly on the root.
    xcb_window_t parent = XCB_NONE;
    xcb_window_t id = XCB_NONE; // a number of the test's own choice
};

class X11ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.failure();
        auto opened = XConnection::open(queue);
        ASSERT_TRUE(opened.connection) << opened.reason;
        x = std::move(opened.connection);
        capture = std::make_unique<X11ScreenCapture>(*x);
    }

    // Runs even when SetUp stopped early; the service is then null and there are no calls to
    // check.
    void TearDown() override {
        // The service finishes what it was asked before it goes: each completion ran once.
        capture.reset();
        // Read after the service is gone, so that both a lost completion and a late second one are
        // caught.
        for (const auto& calls : completionCalls)
            EXPECT_EQ(calls(), 1);
    }

    // A managed client window painted in one colour; waits until the manager lists it and it is
    // on screen.
    xcb_window_t clientWindow(std::vector<std::string> arguments) {
        // Put in front because the arguments that follow describe the window it opens.
        arguments.insert(arguments.begin(), "--window");
        // Kept by the fixture, so the process and its window last until the test ends or kills it.
        clients.push_back(std::make_unique<ferrow::testing::ChildProcess>(
            FERROW_PROGRAM_XClient, arguments, std::map<std::string, std::string>{}));
        auto window = static_cast<xcb_window_t>(std::stoul(clients.back()->readOutputLine()));
        // Not fatal, because the fatal checks need a function that returns void; the test goes on
        // with the window as it is.
        EXPECT_TRUE(ferrow::testing::waitUntil([&] {
            auto list = x->windows(x->root(), x->atom("_NET_CLIENT_LIST"));
            return list && std::find(list->begin(), list->end(), window) != list->end() &&
                   isViewable(window);
        }));
        return window;
    }

    // Creates the window, shows it and draws on it as asked, and returns when the server has done
    // so. The attribute values must be pushed in the order of their mask bits (background, border,
    // override-redirect, colormap), since the server matches them to the mask by position.
    xcb_window_t ownWindow(const OwnWindow& wanted) {
        xcb_connection_t* c = x->connection();
        const xcb_window_t window = wanted.id != XCB_NONE ? wanted.id : xcb_generate_id(c);
        std::uint32_t mask = 0;
        std::vector<std::uint32_t> values;
        // An input-only window has neither background nor border, and the server refuses to create
        // one that is given either.
        if (wanted.windowClass == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            mask |= (wanted.drawn ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL) | XCB_CW_BORDER_PIXEL;
            values.push_back(wanted.drawn ? std::uint32_t{XCB_BACK_PIXMAP_NONE}
                                          : wanted.background);
            values.push_back(wanted.borderColour);
        }
        mask |= XCB_CW_OVERRIDE_REDIRECT;
        values.push_back(1);
        // A window whose visual differs from its parent's needs a colormap made for that visual,
        // or its creation fails with a match error.
        if (wanted.visual != XCB_COPY_FROM_PARENT) {
            const xcb_colormap_t colormap = xcb_generate_id(c);
            xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, x->root(), wanted.visual);
            mask |= XCB_CW_COLORMAP;
            values.push_back(colormap);
        }
        // The checked form reports an error at this call; otherwise it would surface later, in
        // some unrelated wait.
        const auto error = x->check(xcb_create_window_checked(
            c, wanted.depth, window, wanted.parent != XCB_NONE ? wanted.parent : x->root(),
            wanted.x, wanted.y, wanted.width, wanted.height, wanted.border, wanted.windowClass,
            wanted.visual, mask, values.data()));
        EXPECT_FALSE(error) << "the window cannot be made, X error " << int(error->code);
        if (wanted.mapped) {
            xcb_map_window(c, window);
            // A window is viewable only when its ancestors are mapped too, so a child made under
            // an unmapped parent has to ask for mapped = false or this wait runs out.
            EXPECT_TRUE(ferrow::testing::waitUntil([&] { return isViewable(window); }));
        }
        if (wanted.drawn) {
            // Drawing has to come after mapping: without a backing store the server discards what
            // is drawn on a window that is not shown.
            const xcb_gcontext_t gc = xcb_generate_id(c);
            xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &*wanted.drawn);
            const xcb_rectangle_t all{0, 0, wanted.width, wanted.height};
            xcb_poly_fill_rectangle(c, window, gc, 1, &all);
            xcb_free_gc(c, gc);
            EXPECT_TRUE(exists(window)); // a round trip: the drawing is done
        }
        return window;
    }

    // Waits until the server no longer knows the window, so that its number can be used again or
    // captured as a missing one.
    void destroy(xcb_window_t window) {
        xcb_destroy_window(x->connection(), window);
        EXPECT_TRUE(ferrow::testing::waitUntil([&] { return !exists(window); }));
    }

    // Asking for a window that does not exist brings an error instead of a reply, and the result
    // is then empty. The call waits for the server, so earlier requests on this connection have
    // been handled when it returns.
    bool exists(xcb_window_t window) {
        return bool(x->reply(xcb_get_window_attributes_reply,
                             xcb_get_window_attributes(x->connection(), window)));
    }

    // Viewable is more than mapped: every ancestor has to be mapped as well. A window that is gone
    // counts as not viewable.
    bool isViewable(xcb_window_t window) {
        auto attributes = x->reply(xcb_get_window_attributes_reply,
                                   xcb_get_window_attributes(x->connection(), window));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The first visual of the class at the depth, if the server has one.
    std::optional<xcb_visualid_t> visual(std::uint8_t depth, std::uint8_t visualClass) {
        for (auto depths = xcb_screen_allowed_depths_iterator(x->screen()); depths.rem;
             xcb_depth_next(&depths)) {
            if (depths.data->depth != depth)
                continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->_class == visualClass)
                    return visuals.data->visual_id;
        }
        return std::nullopt;
    }

    // Previews as the application makes them, over the desktop's own services.
    std::unique_ptr<ScreenCaptureThumbnails> previews() {
        auto opened = platform::x11::X11Desktop::open(queue);
        EXPECT_TRUE(opened.desktop) << opened.reason;
        if (!opened.desktop)
            return nullptr;
        desktop = std::move(opened.desktop);
        auto services = desktop->services();
        // Given the fixture's continuous clock, not the test clock that the queue runs on.
        return std::make_unique<ScreenCaptureThumbnails>(services.permissions,
                                                         services.screenCapture, continuous);
    }

    sc::CaptureResult captured(xcb_window_t window, int width, int height,
                               std::chrono::seconds limit = kAnswerTimeLimit) {
        Answer<sc::CaptureResult> answer;
        // Registered before the request is made, so TearDown checks this completion even when the
        // wait below runs out.
        completionCalls.push_back([answer] { return answer.calls(); });
        capture->captureImage({{window, {}}}, {.width = width, .height = height},
                              answer.completion());
        auto result = answer.wait(limit);
        EXPECT_TRUE(result) << "no answer";
        // Completions must not run on the thread that asked, which is blocked in the wait above.
        EXPECT_NE(answer.thread(), std::this_thread::get_id());
        return result ? *result : sc::SCError{"no answer"};
    }

    // The picture, or an empty one after reporting the error.
    platform::cg::CGImage picture(xcb_window_t window, int width, int height,
                                  std::chrono::seconds limit = kAnswerTimeLimit) {
        auto result = captured(window, width, height, limit);
        if (auto error = std::get_if<sc::SCError>(&result)) {
            ADD_FAILURE() << error->description;
            return {};
        }
        // Copies the picture out, because the shared pointer that holds it goes away with the
        // result.
        return *std::get<std::shared_ptr<const platform::cg::CGImage>>(result);
    }

    sc::ShareableContentResult listing(bool excludingDesktopWindows, bool onScreenWindowsOnly) {
        Answer<sc::ShareableContentResult> answer;
        completionCalls.push_back([answer] { return answer.calls(); });
        capture->getShareableContent(excludingDesktopWindows, onScreenWindowsOnly,
                                     answer.completion());
        auto result = answer.wait();
        EXPECT_TRUE(result) << "no answer";
        EXPECT_NE(answer.thread(), std::this_thread::get_id());
        return result ? *result : sc::SCError{"no answer"};
    }

    // Empty both when the listing failed, which is reported, and when the window is not in it,
    // which is left to the caller to judge.
    std::optional<sc::SCWindow> listed(xcb_window_t window, bool excludingDesktopWindows,
                                       bool onScreenWindowsOnly) {
        auto result = listing(excludingDesktopWindows, onScreenWindowsOnly);
        auto content = std::get_if<sc::SCShareableContent>(&result);
        // The message is evaluated only when the check fails, and then the result does hold an
        // error.
        EXPECT_TRUE(content) << std::get<sc::SCError>(result).description;
        if (!content)
            return std::nullopt;
        auto found = std::find_if(content->windows.begin(), content->windows.end(),
                                  [&](const sc::SCWindow& w) { return w.windowID == window; });
        return found == content->windows.end() ? std::nullopt : std::optional(*found);
    }

    // The members depend on those above them and are destroyed in reverse: the service before its
    // connection, the connection before its queue, and the server last.
    ferrow::testing::XServer server;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    std::unique_ptr<XConnection> x;
    std::vector<std::unique_ptr<ferrow::testing::ChildProcess>> clients;
    std::vector<std::function<int()>> completionCalls;
    std::unique_ptr<X11ScreenCapture> capture;
    platform::ContinuousClock continuous;
    std::unique_ptr<platform::x11::X11Desktop> desktop;
};

TEST_F(X11ScreenCaptureTest, ListsTheClientWindowsWithTheirFramesInRootCoordinates) {
    const auto wide = clientWindow({"--geometry", "300x200+100+120"});
    const auto small = clientWindow({"--geometry", "240x160+600+300"});
    // Not a client of the manager's: not listed.
    const auto own = ownWindow({});

    // Desktop windows are left out, but windows that are off screen would be kept.
    auto result = listing(true, false);
    ASSERT_TRUE(std::holds_alternative<sc::SCShareableContent>(result))
        << std::get<sc::SCError>(result).description;
    const auto& windows = std::get<sc::SCShareableContent>(result).windows;
    std::vector<std::uint32_t> numbers;
    for (const auto& window : windows)
        numbers.push_back(window.windowID);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), wide), 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), small), 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), own), 0);

    // The manager keeps the asked place for the frame around the window, whose decoration it
    // tells in the extents (left, right, top, bottom).
    const struct {
        xcb_window_t window;
        platform::cf::Rect asked;
    } expectations[] = {{wide, {{100, 120}, {300, 200}}}, {small, {{600, 300}, {240, 160}}}};
    for (const auto& [window, asked] : expectations) {
        auto found = std::find_if(windows.begin(), windows.end(),
                                  [&](const sc::SCWindow& w) { return w.windowID == window; });
        ASSERT_NE(found, windows.end());
        auto extents = x->cardinals(window, x->atom("_NET_FRAME_EXTENTS"));
        // Fatal, because the next check reads the extents by index.
        ASSERT_TRUE(extents && extents->size() == 4);
        // The listing gives the client's inside, not the decorated frame. With a border of 1 on
        // the left and 20 on top, a window asked for at (100, 120) is listed at (101, 140), with
        // the size it asked for.
        EXPECT_EQ(found->frame, (platform::cf::Rect{{asked.origin.x + (*extents)[0],
                                                     asked.origin.y + (*extents)[2]},
                                                    asked.size}))
            << "window " << window;
    }
}

// One state a window can be in, with the two filters tried separately on it. A null change leaves
// the window as it first appeared.
struct ListingCase {
    std::string name;
    // Changes the window and waits until the change shows in the X state.
    std::function<void(X11ScreenCaptureTest&, xcb_window_t)> change;
    bool listedOnScreen;
    bool listedExcludingDesktopWindows;
};

class X11ScreenCaptureListingTest : public X11ScreenCaptureTest,
                                    public ::testing::WithParamInterface<ListingCase> {
public:
    // Public, along with connection, because the changes in the table are plain lambdas and cannot
    // reach the fixture's protected members.
    void run(const std::string& command) { EXPECT_EQ(server.run(command), 0) << command; }
    XConnection& connection() { return *x; }
};

TEST_P(X11ScreenCaptureListingTest, KeepsTheWindowsAsked) {
    const ListingCase& row = GetParam();
    // The window is listed and on screen at this point, so a window missing from a filtered
    // listing is due to the change made next.
    const auto window = clientWindow({});
    if (row.change)
        row.change(*this, window);

    EXPECT_TRUE(listed(window, false, false)) << "every client is in the whole listing";
    EXPECT_EQ(listed(window, false, true).has_value(), row.listedOnScreen);
    EXPECT_EQ(listed(window, true, false).has_value(), row.listedExcludingDesktopWindows);
}

// The command only asks the window manager to move the window. The property shows the new desktop
// once the manager has acted.
void waitForDesktop(X11ScreenCaptureListingTest& test, xcb_window_t window, std::uint32_t desktop) {
    auto& x = test.connection();
    EXPECT_TRUE(ferrow::testing::waitUntil(
        [&] { return x.cardinal(window, x.atom("_NET_WM_DESKTOP")) == desktop; }));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, X11ScreenCaptureListingTest,
    ::testing::Values(ListingCase{"Shown", nullptr, true, true},
                      ListingCase{"Minimised",
                                  [](X11ScreenCaptureTest& base, xcb_window_t window) {
                                      // The cast holds because this table is used by
                                      // X11ScreenCaptureListingTest alone, which passes itself.
                                      auto& test = static_cast<X11ScreenCaptureListingTest&>(base);
                                      test.run("xdotool windowminimize " + std::to_string(window));
                                      // The manager marks a minimised window as hidden; a listing
                                      // taken before that could still find it on screen.
                                      EXPECT_TRUE(ferrow::testing::waitUntil([&] {
                                          auto& x = test.connection();
                                          auto state = x.atoms(window, x.atom("_NET_WM_STATE"));
                                          return state &&
                                                 std::count(state->begin(), state->end(),
                                                            x.atom("_NET_WM_STATE_HIDDEN"));
                                      }));
                                  },
                                  false, true},
                      ListingCase{"OnTheOtherDesktop",
                                  [](X11ScreenCaptureTest& base, xcb_window_t window) {
                                      auto& test = static_cast<X11ScreenCaptureListingTest&>(base);
                                      test.run("wmctrl -i -r " + std::to_string(window) + " -t 1");
                                      waitForDesktop(test, window, 1);
                                  },
                                  false, true},
                      ListingCase{"OnEveryDesktop",
                                  [](X11ScreenCaptureTest& base, xcb_window_t window) {
                                      auto& test = static_cast<X11ScreenCaptureListingTest&>(base);
                                      test.run("xdotool set_desktop_for_window " +
                                               std::to_string(window) + " -1");
                                      // The window manager convention for a window shown on all
                                      // desktops, which therefore counts as on screen whichever
                                      // one is current.
                                      waitForDesktop(test, window, 0xFFFFFFFF);
                                  },
                                  true, true},
                      // The desktop shown behind every window (a file manager's icons, say).
                      ListingCase{"ADesktopWindow",
                                  [](X11ScreenCaptureTest& base, xcb_window_t window) {
                                      auto& test = static_cast<X11ScreenCaptureListingTest&>(base);
                                      auto& x = test.connection();
                                      const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
                                      // Replaces the whole property with this one type, and the
                                      // wait below asks for exactly that list back.
                                      xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE,
                                                          window, x.atom("_NET_WM_WINDOW_TYPE"),
                                                          XCB_ATOM_ATOM, 32, 1, &type);
                                      EXPECT_TRUE(ferrow::testing::waitUntil([&] {
                                          return x.atoms(window, x.atom("_NET_WM_WINDOW_TYPE")) ==
                                                 std::vector<xcb_atom_t>{type};
                                      }));
                                  },
                                  true, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(X11ScreenCaptureTest, APaintedClientGivesAPreviewOfItsColour) {
    const auto window = clientWindow({"--geometry", "400x200+80+80", "--fill", "20A060"});
    auto thumbnails = previews();
    ASSERT_TRUE(thumbnails);

    Answer<Thumbnail> answer;
    // The 400 x 200 window has to fit into 200 x 200. The width limits it, at a factor of 0.5, so
    // the preview is 200 x 100 and not stretched or padded.
    thumbnails->thumbnail(window, {200, 200}, answer.completion());
    auto thumbnail = answer.wait();
    // Two levels: the optional tells whether an answer came, and the pointer inside it whether
    // there was a preview.
    ASSERT_TRUE(thumbnail && *thumbnail) << "no preview";
    // Fitted inside the wanted size with the window's proportions.
    EXPECT_EQ((*thumbnail)->width, 200);
    EXPECT_EQ((*thumbnail)->height, 100);
    EXPECT_TRUE(isSolid(**thumbnail, 0xFF20A060)) << std::hex << pixelAt(**thumbnail, 0, 0);
}

TEST_F(X11ScreenCaptureTest, AClosedWindowGivesNoPreview) {
    const auto window = clientWindow({"--fill", "20A060"});
    auto thumbnails = previews();
    ASSERT_TRUE(thumbnails);
    Answer<Thumbnail> before;
    thumbnails->thumbnail(window, {100, 100}, before.completion());
    // Here a timeout and an answer without a preview both count as failure. The preview has to
    // succeed once, so that the later null can only come from the window closing.
    ASSERT_TRUE(before.wait().value_or(nullptr));

    // Still in the young list, but gone from the server.
    clients.back()->kill(SIGTERM);
    // The process has ended when this returns, but the server drops its windows only when it
    // notices the closed connection, hence the wait that follows.
    clients.back()->wait();
    EXPECT_TRUE(ferrow::testing::waitUntil([&] { return !exists(window); }));
    Answer<Thumbnail> after;
    thumbnails->thumbnail(window, {100, 100}, after.completion());
    auto thumbnail = after.wait();
    // The completion must still be called, with a null preview; silence would be a different
    // failure.
    ASSERT_TRUE(thumbnail) << "no answer";
    EXPECT_EQ(*thumbnail, nullptr);
}

// Where each part of the window lands in the picture: a child in the top right quarter, and a
// border around the window that is not part of its picture.
TEST_F(X11ScreenCaptureTest, ThePictureIsTheWindowsInsideTheRightWayRound) {
    const auto window = ownWindow({.width = 200,
                                   .height = 100,
                                   .background = 0xC02020,
                                   .border = 6,
                                   .borderColour = 0x00FF00,
                                   .mapped = false});
    // The place is counted from the parent's inside, after its border, so this child covers
    // columns 100 to 199 and rows 0 to 49.
    const auto child = ownWindow({.x = 100,
                                  .y = 0,
                                  .width = 100,
                                  .height = 50,
                                  .background = 0x2020C0,
                                  .mapped = false,
                                  .parent = window});
    // The child is mapped first and appears together with its parent, so the window is complete as
    // soon as it is viewable.
    xcb_map_window(x->connection(), child);
    xcb_map_window(x->connection(), window);
    ASSERT_TRUE(ferrow::testing::waitUntil([&] { return isViewable(window); }));

    const auto whole = picture(window, 200, 100);
    ASSERT_EQ(whole.pixels.size(), 200u * 100u);
    // The corner shows the red background and not the green border, which begins just outside it.
    EXPECT_EQ(pixelAt(whole, 0, 0), 0xFFC02020u);
    EXPECT_EQ(pixelAt(whole, 199, 99), 0xFFC02020u);
    // Columns 99 and 100, and below them rows 49 and 50, lie on either side of the child's edges,
    // so a shift by one pixel or a flipped picture fails.
    EXPECT_EQ(pixelAt(whole, 99, 0), 0xFFC02020u);
    EXPECT_EQ(pixelAt(whole, 100, 0), 0xFF2020C0u);
    EXPECT_EQ(pixelAt(whole, 199, 49), 0xFF2020C0u);
    EXPECT_EQ(pixelAt(whole, 199, 50), 0xFFC02020u);

    const auto small = picture(window, 20, 10);
    ASSERT_EQ(small.pixels.size(), 20u * 10u);
    // At a tenth of the size the child covers columns 10 to 19 and rows 0 to 4. The three points
    // lie well inside their areas, one in the child and two outside it.
    EXPECT_EQ(pixelAt(small, 15, 2), 0xFF2020C0u);
    EXPECT_EQ(pixelAt(small, 5, 2), 0xFFC02020u);
    EXPECT_EQ(pixelAt(small, 15, 7), 0xFFC02020u);
}

TEST_F(X11ScreenCaptureTest, AWindowCoveredByAnotherKeepsItsOwnPictureOnceCaptured) {
    // Drawn once: the server cannot repaint what another window covers later.
    const auto below = ownWindow({.drawn = 0x3366CC});
    EXPECT_TRUE(isSolid(picture(below, 200, 100), 0xFF3366CC));
    // Over the first one, in the same place.
    ownWindow({.background = 0xCC6633});

    // The covering window has the same default place and size, so a picture read from the screen
    // would be 0xFFCC6633 instead.
    EXPECT_TRUE(isSolid(picture(below, 200, 100), 0xFF3366CC));
}

// A window far larger than any screen (read in bands, never whole) still gives its picture the
// right way round: red, with a blue child over its top right quarter and a green one across the
// bottom rows, which only the last band holds.
TEST_F(X11ScreenCaptureTest, AHugeWindowGivesItsWholePictureScaled) {
    // Read whole, this would take 12000 x 12000 x 4 bytes, or 576 million.
    const auto window = ownWindow(
        {.x = 0, .y = 0, .width = 12000, .height = 12000, .background = 0xC02020, .mapped = false});
    ownWindow({.x = 6000,
               .y = 0,
               .width = 6000,
               .height = 6000,
               .background = 0x2020C0,
               .mapped = false,
               .parent = window});
    // The picture is scaled 40 to 1, so this strip starts at row 11880 / 40 = 297 and fills the
    // last three rows.
    ownWindow({.x = 0,
               .y = 11880,
               .width = 12000,
               .height = 120,
               .background = 0x20C020,
               .mapped = false,
               .parent = window});
    xcb_map_subwindows(x->connection(), window);
    xcb_map_window(x->connection(), window);
    ASSERT_TRUE(ferrow::testing::waitUntil([&] { return isViewable(window); }));

    // 144 million pixels take a while with the sanitizers.
    const auto scaled = picture(window, 300, 300, std::chrono::seconds(120));
    ASSERT_EQ(scaled.pixels.size(), 300u * 300u);
    // The blue child ends up in columns 150 to 299 and rows 0 to 149, and the points sit right at
    // those edges. Bands joined out of order or a row off would move a colour across one of them.
    EXPECT_EQ(pixelAt(scaled, 0, 0), 0xFFC02020u);
    EXPECT_EQ(pixelAt(scaled, 149, 149), 0xFFC02020u);
    EXPECT_EQ(pixelAt(scaled, 150, 0), 0xFF2020C0u);
    EXPECT_EQ(pixelAt(scaled, 299, 149), 0xFF2020C0u);
    EXPECT_EQ(pixelAt(scaled, 299, 150), 0xFFC02020u);
    EXPECT_EQ(pixelAt(scaled, 0, 296), 0xFFC02020u);
    EXPECT_EQ(pixelAt(scaled, 0, 297), 0xFF20C020u);
    EXPECT_EQ(pixelAt(scaled, 299, 299), 0xFF20C020u);
}

// GetImage's y stops at 32,767. A window as tall as the server's pixmaps go is read to its last
// row, the right way round (a blue child over its top half, red below); a taller one gives an
// error, never a picture of other rows.
TEST_F(X11ScreenCaptureTest, AWindowTallerThanTheServerCanReadGivesAnErrorNotAWrongPicture) {
    // Makes a red window of the given height with a blue child over its top half, and shows both
    // at once.
    const auto tallest = [&](std::uint16_t height) {
        const auto window = ownWindow({.x = 0,
                                       .y = 0,
                                       .width = 200,
                                       .height = height,
                                       .background = 0xC02020,
                                       .mapped = false});
        ownWindow({.x = 0,
                   .y = 0,
                   .width = 200,
                   .height = static_cast<std::uint16_t>(height / 2),
                   .background = 0x2020C0,
                   .mapped = false,
                   .parent = window});
        xcb_map_subwindows(x->connection(), window);
        xcb_map_window(x->connection(), window);
        EXPECT_TRUE(ferrow::testing::waitUntil([&] { return isViewable(window); }));
        return window;
    };
    // The child is 32766 / 2 = 16383 rows high. Each target row stands for 32766 / 2000 = 16.383
    // source rows, so the colours meet exactly at target row 1000.
    const auto scaled = picture(tallest(32766), 20, 2000, std::chrono::seconds(60));
    ASSERT_EQ(scaled.pixels.size(), 20u * 2000u);
    EXPECT_EQ(pixelAt(scaled, 0, 0), 0xFF2020C0u);
    EXPECT_EQ(pixelAt(scaled, 19, 999), 0xFF2020C0u);
    EXPECT_EQ(pixelAt(scaled, 0, 1000), 0xFFC02020u);
    EXPECT_EQ(pixelAt(scaled, 19, 1999), 0xFFC02020u);

    // A height of 40,000 fits the 16-bit size of a window but lies past the last row that GetImage
    // can address.
    const auto result = captured(tallest(40000), 20, 2000);
    EXPECT_TRUE(std::holds_alternative<sc::SCError>(result));
}

TEST_F(X11ScreenCaptureTest, AWindowNumberUsedAgainIsCapturedAgain) {
    // Both windows get this number, so anything remembered under it from the first capture would
    // give the second the wrong colour.
    const xcb_window_t number = xcb_generate_id(x->connection());
    const auto first = ownWindow({.background = 0x102030, .id = number});
    EXPECT_TRUE(isSolid(picture(first, 20, 10), 0xFF102030));
    // The number has to be free before it is used again, or the server refuses to create the
    // second window.
    destroy(first);

    const auto second = ownWindow({.background = 0x405060, .id = number});
    EXPECT_TRUE(isSolid(picture(second, 20, 10), 0xFF405060));
}

struct VisualCase {
    std::string name;
    std::uint8_t depth;
    std::uint8_t visualClass;
    std::uint32_t background;
    std::optional<std::uint32_t> colour; // nothing: the capture fails
};

class X11ScreenCaptureVisualTest : public X11ScreenCaptureTest,
                                   public ::testing::WithParamInterface<VisualCase> {};

TEST_P(X11ScreenCaptureVisualTest, ReadsTrueColourOnly) {
    const VisualCase& row = GetParam();
    const auto id = visual(row.depth, row.visualClass);
    // Which visuals exist depends on the server, so a missing one skips the case instead of
    // failing it.
    if (!id)
        GTEST_SKIP() << "the server has no such visual";
    const auto window =
        ownWindow({.background = row.background, .depth = row.depth, .visual = *id});

    // Any size would do, since the window has one colour and averaging leaves that unchanged.
    const auto result = captured(window, 50, 25);
    if (!row.colour) {
        EXPECT_TRUE(std::holds_alternative<sc::SCError>(result));
        return;
    }
    ASSERT_FALSE(std::holds_alternative<sc::SCError>(result))
        << std::get<sc::SCError>(result).description;
    const auto& image = *std::get<std::shared_ptr<const platform::cg::CGImage>>(result);
    EXPECT_TRUE(isSolid(image, *row.colour)) << std::hex << pixelAt(image, 0, 0);
}

// DirectColour has the depth and background of the first case, so the class of the visual alone
// accounts for its refusal: its pixel values go through a colormap and are not colours in
// themselves.
INSTANTIATE_TEST_SUITE_P(
    Visuals, X11ScreenCaptureVisualTest,
    ::testing::Values(
        VisualCase{"Depth24", 24, XCB_VISUAL_CLASS_TRUE_COLOR, 0x204060, 0xFF204060},
        // Half transparent pixels come out opaque.
        VisualCase{"Depth32WithAlpha", 32, XCB_VISUAL_CLASS_TRUE_COLOR, 0x80204060, 0xFF204060},
        VisualCase{"DirectColour", 24, XCB_VISUAL_CLASS_DIRECT_COLOR, 0x204060, std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct FailureCase {
    std::string name;
    // Makes the window to capture; the size asked is 40 x 20 unless the row says otherwise.
    std::function<xcb_window_t(X11ScreenCaptureTest&)> window;
    // The NoPixels row asks for a width of 0 here. Enormous asks for 2^20 x 2^20 pixels, 2^40 in
    // all, which must be refused and not allocated.
    int width = 40;
    int height = 20;
};

class X11ScreenCaptureFailureTest : public X11ScreenCaptureTest,
                                    public ::testing::WithParamInterface<FailureCase> {
public:
    // These pass the fixture's protected helpers on to the table's lambdas, which are not members.
    xcb_window_t make(const OwnWindow& wanted) { return ownWindow(wanted); }
    void gone(xcb_window_t window) { destroy(window); }
    xcb_window_t rootWindow() { return x->root(); }
    void stopServer() { server.stopServer(); }
};

TEST_P(X11ScreenCaptureFailureTest, IsAnError) {
    const FailureCase& row = GetParam();
    // The window is brought into its failing state here, before the request, so the capture meets
    // it already destroyed, unmapped or cut off from the server.
    const auto window = row.window(*this);
    const auto result = captured(window, row.width, row.height);
    ASSERT_TRUE(std::holds_alternative<sc::SCError>(result));
    // The error has to say something as well; an empty text would tell whoever reads it nothing.
    EXPECT_FALSE(std::get<sc::SCError>(result).description.empty());
}

// Valid only for a test of the failure fixture, the one that uses this table.
X11ScreenCaptureFailureTest& failureTest(X11ScreenCaptureTest& test) {
    return static_cast<X11ScreenCaptureFailureTest&>(test);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, X11ScreenCaptureFailureTest,
    ::testing::Values(
        FailureCase{"Destroyed",
                    [](X11ScreenCaptureTest& test) {
                        const auto window = failureTest(test).make({});
                        failureTest(test).gone(window);
                        return window;
                    }},
        FailureCase{"NeverMade", [](X11ScreenCaptureTest&) { return xcb_window_t{0x7FFFFF0}; }},
        FailureCase{
            "Unmapped",
            [](X11ScreenCaptureTest& test) { return failureTest(test).make({.mapped = false}); }},
        FailureCase{"InputOnly",
                    [](X11ScreenCaptureTest& test) {
                        // Such a window can be on screen and still has no pixels to read, so being
                        // viewable is not enough for a capture.
                        return failureTest(test).make({.windowClass = XCB_WINDOW_CLASS_INPUT_ONLY});
                    }},
        FailureCase{"TheRoot",
                    [](X11ScreenCaptureTest& test) { return failureTest(test).rootWindow(); }},
        FailureCase{"NoPixels",
                    [](X11ScreenCaptureTest& test) { return failureTest(test).make({}); }, 0, 20},
        FailureCase{"Enormous",
                    [](X11ScreenCaptureTest& test) { return failureTest(test).make({}); }, 1 << 20,
                    1 << 20},
        FailureCase{"ServerGone",
                    [](X11ScreenCaptureTest& test) {
                        const auto window = failureTest(test).make({});
                        // The window could be captured until this moment, so what the request
                        // meets is the lost connection.
                        failureTest(test).stopServer();
                        return window;
                    }}),
    [](const auto& info) { return info.param.name; });

TEST_F(X11ScreenCaptureTest, ListingWithoutTheServerIsAnError) {
    server.stopServer();
    // The listing helper also checks that the answer comes in time and on another thread, so a
    // lost server may not leave the caller waiting.
    EXPECT_TRUE(std::holds_alternative<sc::SCError>(listing(true, false)));
}

} // namespace
