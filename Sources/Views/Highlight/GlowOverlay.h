#pragma once

#include "Foundation/Clock.h"
#include "Protocols/WindowOutlining.h"
#include "Views/Highlight/GlowTiming.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ferrow {

class GlowWindow;

// Draws a soft, rounded, coloured outline with an outer glow around one window, fading in or
// flashing. Main thread only.
class GlowOverlay final : public WindowOutlining {
public:
    // Whether translucent windows blend with what is beneath; asked on every show.
    using CompositingCheck = std::function<bool()>;

    // On the system's clock, asking the window system about compositing.
    GlowOverlay();
    GlowOverlay(const platform::Clock& clock, CompositingCheck compositing);
    ~GlowOverlay() override;
    GlowOverlay(const GlowOverlay&) = delete;
    GlowOverlay& operator=(const GlowOverlay&) = delete;

    void show(const WindowOutline& outline) override;
    void hide() override;

    // Brings the fade to the clock's present, and ends a flash whose time is up; the frame timer
    // calls it while anything moves.
    void advance();

    // Made on the first show and kept; null before.
    QWidget* window() const;

private:
    struct Fade {
        GlowTiming timing;
        platform::Instant start;
    };
    // A flash's end, which orders the window out only while no newer show or hide came.
    struct FlashEnd {
        platform::Instant at;
        std::int64_t generation;
    };

    void orderOut();
    void updateFrameTimer();

    const platform::Clock& clock_;
    CompositingCheck compositing_;
    std::unique_ptr<GlowWindow> window_;
    std::int64_t generation_ = 0;
    std::optional<Fade> fade_;
    std::optional<FlashEnd> flashEnd_;
    QTimer frameTimer_;
};

} // namespace ferrow
