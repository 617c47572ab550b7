#pragma once

#include "DisplayOptions/DisplayOptions.h"
#include "X11/XSettings.h"

#include <memory>
#include <mutex>
#include <optional>

namespace ferrow::platform::x11 {

class XConnection;

// The desktop's motion and contrast choices, read afresh on each call: what its settings
// manager publishes over XSETTINGS and what GSettings holds, in the order each option is best
// told by, and false where neither says. A missing schema or manager, or a damaged property,
// passes on to the next source. Each read is one selection and one property request on the
// connection, and a GSettings read. Calls may come from any thread.
class X11DisplayOptions final : public displayoptions::DisplayOptions {
public:
    explicit X11DisplayOptions(XConnection& connection);
    X11DisplayOptions(const X11DisplayOptions&) = delete;
    X11DisplayOptions& operator=(const X11DisplayOptions&) = delete;
    ~X11DisplayOptions() override;

    // Gtk/EnableAnimations, else org.gnome.desktop.interface enable-animations.
    bool accessibilityDisplayShouldReduceMotion() const override;
    // org.gnome.desktop.a11y.interface high-contrast, else a high-contrast Net/ThemeName.
    bool accessibilityDisplayShouldIncreaseContrast() const override;

private:
    struct GSettingsKeys;

    // What the manager of this screen publishes; nothing without a manager or for a damaged
    // property.
    std::optional<XSettings> xSettings() const;
    std::optional<bool> enableAnimations() const;
    std::optional<bool> highContrast() const;
    // Made at the first read, so that a process that never asks opens no settings.
    GSettingsKeys& keys() const;

    XConnection& connection_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<GSettingsKeys> keys_; // under mutex_
};

} // namespace ferrow::platform::x11
