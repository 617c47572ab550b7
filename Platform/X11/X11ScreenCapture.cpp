/*
 * Lists the windows of an X server and takes pictures of them, each request as a job on a
 * background queue that hands its result or an error to a completion. A capture checks the size,
 * the Composite extension, the window and its visual, then names the window's off-screen pixmap
 * and reads it band by band into a scaler. The mutex guards the job count, the cached extension
 * check and the set of redirected windows. Redirections outlast the capture that made them and are
 * undone by the destructor, after the last job has ended.
 */
#include "X11/X11ScreenCapture.h"

#include "Foundation/DispatchQueue.h"
#include "X11/X11Pixels.h"
#include "X11/XConnection.h"

#include <xcb/composite.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ferrow::platform::x11 {

using screencapture::CaptureResult;
using screencapture::SCError;
using screencapture::SCShareableContent;
using screencapture::SCWindow;
using screencapture::ShareableContentResult;

namespace {

// Larger pictures than any display shows are a caller's mistake, not a reason to run out of
// memory.
constexpr int kMaxSide = 16384;
// A picture is read in bands of about this many bytes, whatever the window's size. The next band
// is asked for while this one is decoded, so a capture holds about three of them.
constexpr std::size_t kBandBytes = std::size_t{2} << 20;
// The desktop number of a window that shows on every desktop; such a window counts as being on the
// current one.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// A 32-bit number takes at most ten characters with its prefix, so the text always fits the
// buffer.
std::string hex(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

// Puts an X error into words for a message. A lost connection is looked at first, as no error code
// then explains the failure; a code without a name here is given as its number, such as "X error
// 17".
std::string describe(const XError& error) {
    if (error.connectionLost)
        return "the connection to the X server is lost";
    switch (error.code) {
    case XCB_WINDOW:
        return "BadWindow";
    case XCB_MATCH:
        return "BadMatch";
    case XCB_DRAWABLE:
        return "BadDrawable";
    case XCB_ACCESS:
        return "BadAccess";
    case XCB_ALLOC:
        return "BadAlloc";
    case XCB_VALUE:
        return "BadValue";
    default:
        return "X error " + std::to_string(error.code);
    }
}

SCError failure(xcb_window_t window, const std::string& what) {
    return SCError{"Window " + hex(window) + ": " + what};
}

// The depth is kept beside the layout because the server states a depth with each image, and
// readScaled compares the two before it decodes.
struct Visual {
    std::uint8_t depth = 0;
    PixelLayout layout;
};

// The layout of a visual's pictures, or why they cannot be read.
std::variant<Visual, std::string> findVisual(xcb_connection_t* c, const xcb_screen_t* screen,
                                             xcb_visualid_t id) {
    // A visual does not name its depth; the depth is the one whose list the visual is found in, so
    // both loops are needed.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t& visual = *visuals.data;
            if (visual.visual_id != id)
                continue;
            // In a TrueColor visual the masks give the colour directly. Other classes may send
            // pixel values through a colormap, which the decoder does not consult.
            if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR)
                return std::string("its visual is not TrueColor");
            Visual found;
            found.depth = depths.data->depth;
            found.layout.redMask = visual.red_mask;
            found.layout.greenMask = visual.green_mask;
            found.layout.blueMask = visual.blue_mask;
            const xcb_setup_t* setup = xcb_get_setup(c);
            found.layout.mostSignificantByteFirst =
                setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
            // Cleared first because the default of 32 would pass isReadable even if no pixmap
            // format of the server matched the depth.
            found.layout.bitsPerPixel = 0;
            for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
                 xcb_format_next(&formats)) {
                if (formats.data->depth == found.depth) {
                    found.layout.bitsPerPixel = formats.data->bits_per_pixel;
                    found.layout.scanlinePad = formats.data->scanline_pad;
                }
            }
            // This turns away 16-bit visuals and those with ten bits a channel, before anything is
            // asked of the window.
            if (!isReadable(found.layout))
                return "its pixels (depth " + std::to_string(found.depth) +
                       ") are not 8-bit colour channels in 32-bit words";
            return found;
        }
    }
    return std::string("its visual is not one of the screen's");
}

} // namespace

X11ScreenCapture::X11ScreenCapture(XConnection& connection) : connection_(connection) {}

// Jobs use this object, so it waits until each one has ended. A completion must not destroy the
// service: its own job is still counted and the wait would never finish.
X11ScreenCapture::~X11ScreenCapture() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    if (connection_.isLost())
        return;
    // Over a lost connection there is nothing to send; the server drops a client's redirections
    // when the client goes.
    for (const xcb_window_t window : redirected_)
        xcb_composite_unredirect_window(connection_.connection(), window,
                                        XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // Requests sit in xcb's buffer until they are flushed.
    connection_.flush();
}

// Counts the job before it is queued, so the destructor also waits for jobs that have not started
// yet.
void X11ScreenCapture::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    DispatchQueue::global(QualityOfService::userInitiated).async([this, job = std::move(job)] {
        job();
        // The notice is given with the mutex held. The destructor needs the mutex to leave its
        // wait, so the condition variable cannot be gone while notify_all still uses it.
        std::lock_guard lock(mutex_);
        --running_;
        finished_.notify_all();
    });
}

// The completion runs on the background queue, for an error as for a list, and not on the caller's
// thread.
void X11ScreenCapture::getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                           std::function<void(ShareableContentResult)> completion) {
    run([this, excludingDesktopWindows, onScreenWindowsOnly, completion = std::move(completion)] {
        completion(list(excludingDesktopWindows, onScreenWindowsOnly));
    });
}

// Just the window number and the size are copied into the job, so the filter and the configuration
// may go as soon as this returns.
void X11ScreenCapture::captureImage(const screencapture::SCContentFilter& filter,
                                    const screencapture::SCStreamConfiguration& configuration,
                                    std::function<void(CaptureResult)> completion) {
    run([this, window = filter.desktopIndependentWindow.windowID, width = configuration.width,
         height = configuration.height,
         completion = std::move(completion)] { completion(capture(window, width, height)); });
}

// Works in two passes over the window manager's client list: the first sends the questions for
// each window, the second collects the answers and filters. The result keeps the order of the
// client list.
ShareableContentResult X11ScreenCapture::list(bool excludingDesktopWindows,
                                              bool onScreenWindowsOnly) {
    if (connection_.isLost())
        return SCError{"The connection to the X server is lost"};
    xcb_connection_t* c = connection_.connection();
    const xcb_window_t root = connection_.root();
    const auto clients = connection_.windows(root, connection_.atom("_NET_CLIENT_LIST"));
    if (!clients)
        return SCError{"The window manager lists no client windows"};
    // Without desktops every window is on the current one.
    const std::optional<std::uint32_t> currentDesktop =
        onScreenWindowsOnly ? connection_.cardinal(root, connection_.atom("_NET_CURRENT_DESKTOP"))
                            : std::nullopt;
    const xcb_atom_t desktopAtom = connection_.atom("_NET_WM_DESKTOP");
    const xcb_atom_t typeAtom = connection_.atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktopType = connection_.atom("_NET_WM_WINDOW_TYPE_DESKTOP");

    // The cookies of one window's five questions. Each is redeemed once in the second pass; a
    // cookie left alone would keep its reply in xcb's memory.
    struct Asked {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t desktop;
        xcb_get_property_cookie_t type;
    };
    // Every question is sent before the first answer is awaited: one round trip for the list.
    std::vector<Asked> asked;
    std::set<xcb_window_t> seen;
    // A window that the list names twice is asked about once and listed once.
    for (const xcb_window_t window : *clients) {
        if (!seen.insert(window).second)
            continue;
        asked.push_back({window, xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                         xcb_translate_coordinates(c, window, root, 0, 0),
                         connection_.requestProperty(window, desktopAtom, 1),
                         connection_.requestProperty(window, typeAtom)});
    }

    SCShareableContent content;
    for (const Asked& question : asked) {
        // All five answers are taken before the first `continue`, so that a window left out leaves
        // no reply behind.
        const auto attributes =
            connection_.reply(xcb_get_window_attributes_reply, question.attributes);
        const auto geometry = connection_.reply(xcb_get_geometry_reply, question.geometry);
        const auto origin = connection_.reply(xcb_translate_coordinates_reply, question.origin);
        const auto desktop =
            XConnection::longs(connection_.takeProperty(question.desktop), XCB_ATOM_CARDINAL);
        const auto types =
            XConnection::longs(connection_.takeProperty(question.type), XCB_ATOM_ATOM);
        if (connection_.isLost())
            return SCError{"The connection to the X server is lost"};
        // A window that went while being listed is simply not listed.
        if (!attributes || !geometry || !origin)
            continue;
        // The type property is a list, and the desktop type counts at any place in it. A window
        // without the property is kept.
        if (excludingDesktopWindows) {
            if (types && std::find(types->begin(), types->end(), desktopType) != types->end())
                continue;
        }
        if (onScreenWindowsOnly) {
            // Viewable means that the window and all its ancestors are mapped, so a window mapped
            // inside an unmapped frame is left out too.
            if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            // A window is dropped for its desktop just when both numbers are known and differ.
            // With desktop 1 current, a window on 0 goes, while one on 1, one on all desktops and
            // one that names no desktop stay.
            if (currentDesktop && desktop && !desktop->empty() &&
                desktop->front() != kAllDesktops && desktop->front() != *currentDesktop)
                continue;
        }
        SCWindow listed;
        listed.windowID = question.window;
        // The origin is the window's own (0, 0) in root coordinates, which lies inside the border,
        // and the size likewise leaves the border out.
        listed.frame = {
            {static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y)},
            {static_cast<double>(geometry->width), static_cast<double>(geometry->height)}};
        content.windows.push_back(listed);
    }
    return content;
}

// The outer optional of `composite_` says whether the answer is known, the inner one holds the
// error or, when empty, means that captures can go ahead. The mutex is held throughout, so jobs
// that start together ask the server once.
std::optional<SCError> X11ScreenCapture::checkComposite() {
    std::lock_guard lock(mutex_);
    if (!composite_) {
        xcb_connection_t* c = connection_.connection();
        // The reply belongs to xcb's cache and must not be freed.
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_composite_id);
        if (extension == nullptr || !extension->present) {
            composite_.emplace(SCError{"The X server has no Composite extension"});
        } else {
            // Naming window pixmaps came with version 0.2.
            const auto version = connection_.reply(xcb_composite_query_version_reply,
                                                   xcb_composite_query_version(c, 0, 4));
            // This is returned without being stored, so the next capture asks again; the other
            // outcomes are final.
            if (!version)
                return SCError{"The X server does not answer the Composite version query"};
            // Version 0.1 is refused, 0.2 and 1.0 pass. The emplace in the other branch matters:
            // assigning nullopt would empty the outer optional and read as not yet asked.
            if (version->major_version == 0 && version->minor_version < 2)
                composite_.emplace(SCError{"The X server's Composite extension is too old"});
            else
                composite_.emplace(std::nullopt);
        }
    }
    return *composite_;
}

// Call with the mutex held. Automatic mode keeps the server painting the window on the screen
// while its contents also live in a pixmap.
bool X11ScreenCapture::redirect(xcb_window_t window) {
    const auto error = connection_.check(xcb_composite_redirect_window_checked(
        connection_.connection(), window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    if (error)
        return false;
    // Noted after the server has accepted, so the destructor undoes no redirection that was never
    // made.
    redirected_.insert(window);
    return true;
}

// Binds the window's current pixmap to the number `pixmap`. Returns nothing on success, else the
// reason as the end of a sentence; after a failure the number names no pixmap and there is nothing
// to free.
std::optional<std::string> X11ScreenCapture::namePixmap(xcb_window_t window, xcb_pixmap_t pixmap) {
    // Redirecting twice is an error: two captures of one window take turns here.
    std::lock_guard lock(mutex_);
    xcb_connection_t* c = connection_.connection();
    const bool wasRedirected = redirected_.contains(window);
    if (!wasRedirected && !redirect(window))
        return "it cannot be redirected";
    auto named = connection_.check(xcb_composite_name_window_pixmap_checked(c, window, pixmap));
    // Tried again just for a window that the set already held. If it was redirected a moment ago,
    // a BadMatch has another cause and a second redirection would not help.
    if (named && named->code == XCB_MATCH && wasRedirected) {
        // Most likely the window this service redirected went and its number came back with
        // another window, which nobody redirected yet.
        redirected_.erase(window);
        if (!redirect(window))
            return "it cannot be redirected";
        named = connection_.check(xcb_composite_name_window_pixmap_checked(c, window, pixmap));
    }
    if (named)
        return "no pixmap (" + describe(*named) + ")";
    return std::nullopt;
}

// Goes from the cheap checks to the costly ones, and each failure returns before the next request.
// Once the pixmap is named there is a single way out, which frees it.
CaptureResult X11ScreenCapture::capture(xcb_window_t window, int width, int height) {
    // Checked before any memory is set aside: a side of 16384 passes, 16385 does not.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return SCError{"The picture size " + std::to_string(width) + " x " +
                       std::to_string(height) + " is out of range"};
    if (connection_.isLost())
        return SCError{"The connection to the X server is lost"};
    if (auto unavailable = checkComposite())
        return *unavailable;
    xcb_connection_t* c = connection_.connection();

    // Both questions are sent before either answer is awaited, which saves a round trip.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto attributes = connection_.reply(xcb_get_window_attributes_reply, attributesCookie);
    const auto geometry = connection_.reply(xcb_get_geometry_reply, geometryCookie);
    if (!attributes)
        return failure(window, describe(attributes.error.value_or(XError{})));
    if (!geometry)
        return failure(window, describe(geometry.error.value_or(XError{})));
    if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
        return failure(window, "an input-only window has no picture");
    // Only a viewable window has a pixmap to name; an unmapped one (minimised, on another
    // desktop) has none.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return failure(window, "not viewable");
    const auto visual = findVisual(c, connection_.screen(), attributes->visual);
    if (const auto* why = std::get_if<std::string>(&visual))
        return failure(window, *why);
    const Visual& format = std::get<Visual>(visual);

    // This just reserves a number on the client's side; the server knows the pixmap once
    // namePixmap has succeeded.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (auto why = namePixmap(window, pixmap))
        return failure(window, *why);

    // The pixmap holds the border too; its size is the window's as it is now, which may differ
    // from the geometry read above if the window was resized since.
    CaptureResult result = failure(window, "no picture");
    const auto pixmapGeometry =
        connection_.reply(xcb_get_geometry_reply, xcb_get_geometry(c, pixmap));
    if (pixmapGeometry) {
        // The border is cut off on every side: a pixmap of 804 x 604 with a border of 2 is read
        // from (2, 2) as 800 x 600.
        const int border = geometry->border_width;
        int x = border;
        int y = border;
        int w = pixmapGeometry->width - 2 * border;
        int h = pixmapGeometry->height - 2 * border;
        // The border was read earlier than the pixmap's size and may no longer fit it. If it
        // leaves nothing, the whole pixmap is read.
        if (w <= 0 || h <= 0) {
            x = y = 0;
            w = pixmapGeometry->width;
            h = pixmapGeometry->height;
        }
        result = readScaled(window, pixmap, x, y, w, h, width, height, format.depth, format.layout);
    } else {
        result = failure(window, "no pixmap size (" +
                                     describe(pixmapGeometry.error.value_or(XError{})) + ")");
    }
    // Reached after a failed read as well, so the pixmap never stays behind on the server; the
    // flush sends the request now and not with some later one.
    xcb_free_pixmap(c, pixmap);
    connection_.flush();
    return result;
}

// Reads the area (x, y, w, h) of the pixmap from top to bottom and scales it to width x height on
// the way. `w` and `h` must be positive, as the band size divides by `w` and is clamped to `h`.
CaptureResult X11ScreenCapture::readScaled(xcb_window_t window, xcb_pixmap_t pixmap, int x, int y,
                                           int w, int h, int width, int height, std::uint8_t depth,
                                           const PixelLayout& layout) {
    xcb_connection_t* c = connection_.connection();
    // GetImage's y is an INT16: no band can start past row 32,767, and a cast would wrap it to
    // a negative row. X.Org's framebuffer makes no pixmap that tall (such a window is not
    // redirected at all); any other server's gets an error here, never rows read elsewhere.
    if (y + h - 1 > std::numeric_limits<std::int16_t>::max())
        return failure(window, "taller than the server can read (" + std::to_string(h) + " rows)");
    // At 1920 pixels a row takes 7680 bytes, so a band has 2097152 / 7680 = 273 rows. A height of
    // 1080 then makes three bands of 273 and a last one of 261.
    const int bandRows = static_cast<int>(std::clamp<std::size_t>(
        kBandBytes / (static_cast<std::size_t>(w) * 4), 1, static_cast<std::size_t>(h)));
    // Sends the request for the band that starts at row `top` of the area, without waiting. The
    // last band is cut to the rows that remain, since GetImage fails when it reaches outside the
    // pixmap.
    const auto ask = [&](int top) {
        return xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(x),
                             static_cast<std::int16_t>(y + top), static_cast<std::uint16_t>(w),
                             static_cast<std::uint16_t>(std::min(bandRows, h - top)), ~0u);
    };
    BandScaler scaler(w, h, width, height);
    std::vector<std::uint32_t> band;
    // The first band is asked for before the loop. Each pass then takes the answer for its own
    // `top` and sends the request for the next.
    xcb_get_image_cookie_t cookie = ask(0);
    for (int top = 0; top < h; top += bandRows) {
        const int rows = std::min(bandRows, h - top);
        const auto image = connection_.reply(xcb_get_image_reply, cookie);
        // True while a request for a further band is on its way. After a failed band or the last
        // one nothing more is sent.
        const bool more = image && top + rows < h;
        if (more)
            cookie = ask(top + rows);
        // Leaves the loop early. The band asked for ahead will still be answered, so its reply is
        // discarded, or xcb would keep it.
        const auto stop = [&](const std::string& why) {
            if (more)
                xcb_discard_reply(c, cookie.sequence);
            return failure(window, why);
        };
        if (!image)
            return stop("no picture (" + describe(image.error.value_or(XError{})) + ")");
        // The layout was worked out for the depth of the window's visual and would misread pixels
        // of another depth.
        if (image->depth != depth)
            return stop("the picture's depth is not the window's");
        // The bytes belong to the reply and go with it at the end of this pass; decoding copies
        // them into `band`, which is used again for the next one.
        const auto* data = xcb_get_image_data(image.value.get());
        const auto length = static_cast<std::size_t>(xcb_get_image_data_length(image.value.get()));
        if (!decodeZPixmapInto(data, length, w, rows, layout, band))
            return stop("the picture is shorter than its size");
        scaler.add(band.data(), rows);
    }
    // The bands add up to exactly `h` rows, and capture has checked the target size, so the scaler
    // is complete and gives a full picture.
    return std::make_shared<const cg::CGImage>(scaler.take());
}

} // namespace ferrow::platform::x11
