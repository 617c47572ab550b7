#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct _XDisplay;

namespace ferrow::platform::x11 {

// The text encodings that only Xlib's text-property conversion knows (COMPOUND_TEXT, which
// older clients such as xterm still write), made into UTF-8. The conversion wants an Xlib
// display; one of its own is opened to the same server on first use, with the atoms it looks
// up cached then, so that no later conversion waits on the server. Any thread.
class XTextDecoder {
public:
    // `displayName` as XOpenDisplay takes it.
    explicit XTextDecoder(std::string displayName) : displayName_(std::move(displayName)) {}
    XTextDecoder(const XTextDecoder&) = delete;
    XTextDecoder& operator=(const XTextDecoder&) = delete;
    ~XTextDecoder();

    // Valid UTF-8, its items joined by spaces; nothing when Xlib cannot convert it.
    std::optional<std::string> compoundText(std::string_view bytes);

private:
    bool open();

    std::mutex mutex_;
    const std::string displayName_;
    _XDisplay* display_ = nullptr;
    bool tried_ = false;
    unsigned long encoding_ = 0;
};

} // namespace ferrow::platform::x11
