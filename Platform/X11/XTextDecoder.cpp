#include "X11/XTextDecoder.h"

#include "Foundation/UTF8.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ferrow::platform::x11 {
namespace {

// Xlib ends the process on a broken connection unless both handlers return; the main
// connection is the one that reports a lost server.
void keepRunning(Display*, void*) {}
int ignoreBrokenConnection(Display*) {
    return 0;
}

} // namespace

// Conversions never wait on the server, but closing does, and the server may be gone. The
// process-wide handler is swapped only around the close, on the thread that destroys.
XTextDecoder::~XTextDecoder() {
    if (display_ == nullptr)
        return;
    auto previous = XSetIOErrorHandler(ignoreBrokenConnection);
    XCloseDisplay(display_);
    XSetIOErrorHandler(previous);
}

bool XTextDecoder::open() {
    if (tried_)
        return display_ != nullptr;
    tried_ = true;
    display_ = XOpenDisplay(displayName_.c_str());
    if (display_ == nullptr)
        return false;
    XSetIOErrorExitHandler(display_, keepRunning, nullptr);
    // The conversion compares the encoding with these; Xlib keeps interned atoms.
    XInternAtom(display_, "UTF8_STRING", False);
    encoding_ = XInternAtom(display_, "COMPOUND_TEXT", False);
    return encoding_ != None;
}

std::optional<std::string> XTextDecoder::compoundText(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (!open())
        return std::nullopt;
    std::string copy(bytes);
    XTextProperty property{reinterpret_cast<unsigned char*>(copy.data()), encoding_, 8,
                           copy.size()};
    char** list = nullptr;
    int count = 0;
    // UTF-8 whatever the process's locale; characters it cannot map come out as a default.
    if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) < 0 || list == nullptr)
        return std::nullopt;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? " " : "") + std::string(list[i]);
    XFreeStringList(list);
    return utf8::repaired(text);
}

} // namespace ferrow::platform::x11
