#pragma once

class QWidget;

namespace ferrow::OverlayWindowSystem {

// Whether translucent windows blend with what lies beneath: under X11 only while a compositing
// manager holds its selection; other platforms (and offscreen drawing) always blend.
bool isCompositing();

// Puts an overlay on every desktop and keeps it out of task bars and pagers, at this showing and
// every later one: the window manager drops both when it withdraws the window, and reads them
// when it maps it. Nothing off X11.
void placeOnEveryDesktop(QWidget& window);

// Ferrow's windows that stay above its overlays (the switcher panels), for as long as they live.
void keepAboveOverlays(QWidget& window);

// Raises a shown overlay above other windows, then every shown window kept above overlays
// above it.
void raiseOverlay(QWidget& overlay);

} // namespace ferrow::OverlayWindowSystem
