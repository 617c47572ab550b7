/*
 * Wraps chips into lines with one pure function, arrange(), which works on sizes alone. The
 * height, the size hint and the actual placing all go through it, so the space the layout asks for
 * matches what it fills. Hidden items are dropped before arranging and skipped again when the
 * frames are handed out.
 */
#include "Views/Settings/ChipFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace ferrow {

ChipFlowLayout::ChipFlowLayout(int spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

ChipFlowLayout::~ChipFlowLayout() {
    // QLayout leaves its items to the subclass, so they are deleted here. The widgets inside them
    // belong to their parent widget and live on.
    while (auto* item = takeAt(0))
        delete item;
}

ChipFlowLayout::Arrangement ChipFlowLayout::arrange(const std::vector<QSize>& sizes,
                                                    std::optional<int> width, int spacing) {
    Arrangement arrangement;
    arrangement.frames.reserve(sizes.size());
    // 64-bit sums, so that no width or count of chips can overflow.
    long long x = 0;
    long long y = 0;
    long long lineHeight = 0;
    long long widest = 0;
    for (const auto& size : sizes) {
        // With width 100, spacing 8 and chips 40, 40 and 30 wide, all 20 high, the second ends at
        // 88 and fits. The third would end at 96 + 30 = 126, so it starts a line at y = 28. The
        // result is 88 by 48.
        if (x > 0 && width && x + size.width() > *width) {
            y += lineHeight + spacing;
            lineHeight = 0;
            x = 0;
        }
        arrangement.frames.emplace_back(static_cast<int>(x), static_cast<int>(y), size.width(),
                                        size.height());
        lineHeight = std::max<long long>(lineHeight, size.height());
        x += size.width() + spacing;
        // x has already moved past the gap after this chip, so the gap is taken off again.
        widest = std::max(widest, x - spacing);
    }
    arrangement.size = QSize(static_cast<int>(widest), static_cast<int>(y + lineHeight));
    return arrangement;
}

void ChipFlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

// Bypasses addWidget(), so the widget must be given to the layout's parent here. A negative index
// puts it first.
void ChipFlowLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    items_.insert(std::clamp<qsizetype>(index, 0, items_.size()), new QWidgetItem(widget));
    invalidate();
}

int ChipFlowLayout::count() const {
    return static_cast<int>(items_.size());
}

// value() gives null for an index out of range, which Qt relies on when it walks a layout's items.
QLayoutItem* ChipFlowLayout::itemAt(int index) const {
    return items_.value(index);
}

QLayoutItem* ChipFlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    auto* item = items_.takeAt(index);
    invalidate();
    return item;
}

std::vector<QSize> ChipFlowLayout::itemSizes() const {
    std::vector<QSize> sizes;
    sizes.reserve(static_cast<std::size_t>(items_.size()));
    for (auto* item : items_) {
        // A hidden chip takes no place, as in Qt's own layouts.
        if (!item->isEmpty())
            sizes.push_back(item->sizeHint());
    }
    return sizes;
}

int ChipFlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return arrange(itemSizes(), width - margins.left() - margins.right(), spacing_).size.height() +
           margins.top() + margins.bottom();
}

QSize ChipFlowLayout::sizeHint() const {
    return arrange(itemSizes(), std::nullopt, spacing_).size.grownBy(contentsMargins());
}

// The height is that of the tallest single chip; the height of the wrapped lines comes from
// heightForWidth().
QSize ChipFlowLayout::minimumSize() const {
    QSize widest(0, 0);
    for (const auto& size : itemSizes())
        widest = widest.expandedTo(size);
    return widest.grownBy(contentsMargins());
}

void ChipFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const auto arrangement = arrange(itemSizes(), area.width(), spacing_);
    // Counts visible items only, since arrange() was given no size for hidden ones. It must skip
    // exactly what itemSizes() skips, or chips would get each other's frames.
    std::size_t next = 0;
    for (auto* item : items_) {
        if (item->isEmpty())
            continue;
        item->setGeometry(arrangement.frames[next++].translated(area.topLeft()));
    }
}

} // namespace ferrow
