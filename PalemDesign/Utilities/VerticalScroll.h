#pragma once

class QWidget;

namespace palem {

// Fills `owner` with a frameless scroll view that scrolls `content` up and down only, over the
// owner's own background; content that fits does not scroll.
void fillWithVerticalScroll(QWidget& owner, QWidget* content);

} // namespace palem
