#pragma once

#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardMap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct xkb_context;

namespace ferrow::platform::x11 {

class XConnection;

// What a key types in the server's keymap, in the group in use. A key is the one that the hot
// keys grab for its code: the key of the code's XKB name, whatever the layout. The keymap is
// compiled once and again only after the server announces a new mapping, and the group in use
// follows the server's notices, so a switch of layout shows as soon as the notice is in.
class X11KeyboardLayout final : public textinput::KeyboardLayout {
public:
    // Without a server: a US PC keyboard's characters, and the key codes of the evdev driver
    // that X servers use on Linux.
    X11KeyboardLayout();
    // The connection must outlive the layout. Make and destroy on the main thread.
    explicit X11KeyboardLayout(XConnection& connection);
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;
    ~X11KeyboardLayout() override;

    std::optional<std::string> displayText(std::uint16_t keyCode) const override;
    std::optional<std::uint16_t> virtualKeyCode(std::uint32_t nativeKeyCode) const override;

private:
    // Under mutex_; null when the server has no keymap to give.
    const X11KeyboardMap* keymap() const;
    // Under mutex_; the serverless keymap, compiled on first use.
    const X11KeyboardMap* usKeymap() const;
    void readGroup() const;

    XConnection* connection_ = nullptr;
    std::uint64_t watcherID_ = 0;
    std::optional<X11KeyboardMap::Extension> extension_;
    mutable xkb_context* context_ = nullptr;
    mutable bool usKeymapTried_ = false;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<X11KeyboardMap> keymap_;
    mutable std::atomic<bool> mappingChanged_{true};
    mutable std::atomic<std::uint32_t> group_{0};
};

} // namespace ferrow::platform::x11
