#pragma once

class QWidget;

namespace ferrow::OverlayWindowSystem {

// Whether translucent windows blend with what lies beneath: under X11 only while a compositing
// manager holds its selection; other platforms (and offscreen drawing) always blend.
bool isCompositing();

// Puts an overlay on every desktop and keeps it out of task bars and pagers; it must not be
// mapped yet, since the window manager reads these when it maps the window. Nothing off X11.
void placeOnEveryDesktop(QWidget& window);

} // namespace ferrow::OverlayWindowSystem
