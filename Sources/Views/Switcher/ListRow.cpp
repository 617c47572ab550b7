/*
 * Lays out and paints one list row: number, icon, name, title and tags held to the right edge.
 * arrange() turns the prepared texts and the current size into rectangles and shaped lines, and
 * paintEvent() draws those results without measuring the row again. Whatever alters the name, the
 * title or the tags must therefore call arrange() before the repaint. Number and selection need
 * just a repaint, because the number has a column of fixed width.
 */
#include "Views/Switcher/ListRow.h"

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Switcher/ItemBadge.h"
#include "Views/Switcher/SelectionBackground.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ferrow {

namespace {

constexpr double padding = 10;
constexpr double spacing = palem::Spacing::space8;
constexpr double numberWidth = 14;
constexpr double iconSize = 20;
constexpr double spacerMinimum = palem::Spacing::space4;
// The number's column is counted even for a row without a number, so names line up from row to
// row.
constexpr double nameLeft = padding + numberWidth + spacing + iconSize + spacing;

constexpr double tagPaddingX = 6;
constexpr double tagPaddingY = palem::Spacing::space2;
constexpr double tagSymbolSize = 8;
constexpr double tagSpacing = 3;
constexpr double tagRadius = palem::Radius::small;

const QFont& nameFont() {
    return palem::Font::bodySemibold();
}

const QFont& titleFont() {
    return palem::Font::body();
}

const QFont& numberFont() {
    return palem::Font::monoSmall();
}

// A right-to-left title keeps its own reading order (and its ellipsis at its end) while it
// stays at the leading edge of the row.
int lineFlags(const QString& text) {
    // AlignAbsolute stops Qt from mirroring AlignLeft in right-to-left text. fit() reads the
    // direction back from these same flags.
    return Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine |
           (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

double advance(const QFont& font, const QString& text) {
    // Rounded up, so a text given exactly this width is not elided over a fraction of a pixel.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

// The part of a tag that cannot shrink: 12 without a symbol, 23 with one.
double tagFixedWidth(const TagLabel& tag) {
    return 2 * tagPaddingX + (tag.systemImage ? tagSymbolSize + tagSpacing : 0);
}

// Shrinks the widest widths first until they add up to `budget`, none below its own floor.
void shrinkToFit(std::vector<double>& widths, const std::vector<double>& floors, double budget) {
    double excess = std::accumulate(widths.begin(), widths.end(), 0.0) - budget;
    // Widths 100 and 60 with floors of 30 and a budget of 70 have an excess of 90. The first pass
    // cuts 70 from the 100, the second takes the other 20 from the 60, leaving 30 and 40. A
    // remainder of half a pixel or less is left alone, which also absorbs rounding errors.
    while (excess > 0.5) {
        std::size_t widest = widths.size();
        for (std::size_t i = 0; i < widths.size(); ++i)
            if (widths[i] > floors[i] && (widest == widths.size() || widths[i] > widths[widest]))
                widest = i;
        // An index equal to the size means that no width is above its floor. The sum then stays
        // over the budget.
        if (widest == widths.size())
            return;
        const double cut = std::min(excess, widths[widest] - floors[widest]);
        widths[widest] -= cut;
        excess -= cut;
    }
}

} // namespace

QSizeF TagLabel::size() const {
    const QFontMetricsF metrics(palem::Font::tag());
    const double width = tagFixedWidth(*this) + advance(palem::Font::tag(), palem::oneLine(text));
    const double height = std::max(std::ceil(metrics.height()), tagSymbolSize) + 2 * tagPaddingY;
    return {width, std::max(height, minimumHeight)};
}

void TagLabel::paint(QPainter& painter, const QRectF& rect, const QWidget& widget) const {
    const QSizeF ideal = size();
    // A narrow rectangle cuts the box's width but not its height.
    const QRectF box(rect.left(), rect.center().y() - ideal.height() / 2,
                     std::min(rect.width(), ideal.width()), ideal.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, tagRadius, tagRadius);
    painter.fillPath(shape,
                     (isAccent ? palem::FerrowColor::accentTint() : palem::Color::surfaceTertiary())
                         .resolved(widget));

    const QColor ink =
        (isAccent ? palem::FerrowColor::accent() : palem::Color::textSubdued()).resolved(widget);
    QRectF content = box.adjusted(tagPaddingX, tagPaddingY, -tagPaddingX, -tagPaddingY);
    if (systemImage) {
        const QRectF symbol(content.left(), content.center().y() - tagSymbolSize / 2, tagSymbolSize,
                            tagSymbolSize);
        palem::SystemSymbol::draw(painter, symbol, *systemImage, ink);
        content.setLeft(symbol.right() + tagSpacing);
    }
    const QString shown = palem::elidedLine(text, palem::Font::tag(), content.width());
    painter.setFont(palem::Font::tag());
    painter.setPen(ink);
    painter.drawText(content, lineFlags(shown), shown);
    painter.restore();
}

// Members are initialised in the order of their declaration, so icon_ reads item_ after the item
// has been moved into it.
ListRow::ListRow(SwitcherItem item, SwitcherViewModel& model, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), model_(model),
      icon_(new AppIconView(item_.app, iconSize, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    name_ = palem::oneLine(item_.app.name);
    title_ = palem::oneLine(item_.title);
    // Must be set before the tags are built, since a reason's text may name this app.
    fromApp_ = model_.session().layout().fromApp;
    tags_ = tags(item_, fromApp_);
    number_ = model_.number(item_);
    selected_ = model_.isSelected(item_);
    rowHeight_ = static_cast<int>(std::lround(model_.metrics().rowHeight));
    arrange();
}

ListRow::~ListRow() = default;

std::vector<TagLabel> ListRow::tags(const SwitcherItem& item,
                                    const std::optional<AppRef>& fromApp) {
    // The order here is the order on the row from left to right, so the last tag ends at the right
    // padding.
    std::vector<TagLabel> result;
    if (std::holds_alternative<TabTarget>(item.target))
        result.push_back({"Tab", "rectangle.stack", false});
    if (item.reason)
        result.push_back(
            {longReason(*item.reason, fromApp ? fromApp->name : "this app"), "sparkles", true});
    // A badge's own symbol is dropped: in a list row it shows as text alone.
    for (const auto& badge : ItemBadge::all(item))
        result.push_back({badge.text, std::nullopt, false});
    return result;
}

void ListRow::setItem(SwitcherItem item) {
    if (item == item_)
        return;
    item_ = std::move(item);
    icon_->setApp(item_.app);
    name_ = palem::oneLine(item_.app.name);
    title_ = palem::oneLine(item_.title);
    tags_ = tags(item_, fromApp_);
    arrange();
    update();
}

void ListRow::refresh() {
    apply(model_.number(item_), model_.isSelected(item_), model_.session().layout().fromApp,
          model_.metrics().rowHeight);
}

void ListRow::apply(std::optional<int> number, bool selected, const std::optional<AppRef>& fromApp,
                    double rowHeight) {
    bool changed = false;
    // A new from-app can change a reason's text and so the tags' widths, which calls for a new
    // arrangement and not just a repaint.
    if (fromApp != fromApp_) {
        fromApp_ = fromApp;
        tags_ = tags(item_, fromApp_);
        arrange();
        changed = true;
    }
    if (number != number_ || selected != selected_) {
        number_ = number;
        selected_ = selected;
        changed = true;
    }
    // A new height is passed to the layout only. The resize that follows runs arrange() and
    // repaints the row.
    if (const int height = static_cast<int>(std::lround(rowHeight)); height != rowHeight_) {
        rowHeight_ = height;
        updateGeometry();
    }
    if (changed)
        update();
}

QSize ListRow::sizeHint() const {
    // The title adds no width of its own, only the spacings on its two sides, because it may
    // shrink to nothing.
    double width = nameLeft + advance(nameFont(), name_) + spacing + spacing + spacerMinimum;
    for (const auto& tag : tags_)
        width += tag.size().width() + spacing;
    return {static_cast<int>(std::ceil(width + padding)), rowHeight_};
}

void ListRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void ListRow::arrange() {
    const double rowWidth = width();
    const double right = rowWidth - padding;
    // Rounded down to a whole pixel: an icon 20 high in a row of 31 sits at 5, not 5.5.
    icon_->move(static_cast<int>(padding + numberWidth + spacing),
                static_cast<int>(std::floor((height() - icon_->height()) / 2.0)));

    // Name, title, spacer and tags share what the number and the icon leave. The spacings sit
    // between every two of them, the spacer included.
    const std::size_t count = tags_.size();
    // One spacing follows the name, one follows the title, and each tag brings the one before it.
    const double gaps =
        spacing + spacing + spacerMinimum + (count > 0 ? spacing * static_cast<double>(count) : 0);
    const double room = std::max(0.0, right - nameLeft - gaps);

    std::vector<double> tagWidths, tagFloors;
    const double ellipsis = advance(palem::Font::tag(), QStringLiteral("…"));
    for (const auto& tag : tags_) {
        tagWidths.push_back(tag.size().width());
        // A tag shrinks no further than its padding, its symbol and an ellipsis.
        tagFloors.push_back(tagFixedWidth(tag) + ellipsis);
    }
    const double tagsWidth = std::accumulate(tagWidths.begin(), tagWidths.end(), 0.0);
    double nameWidth = advance(nameFont(), name_);
    // Only outside text out of all proportion gets here: the name and the tags then split the
    // room, neither taking more than half unless the other needs less.
    if (nameWidth + tagsWidth > room) {
        // With a room of 200, a name of 150 beside tags of 80 gets 120, as the tags need less than
        // half. Beside tags of 120 it gets 100 and the tags are cut to 100. A name of 60 stays
        // whole and leaves 140 for the tags.
        const double half = room / 2;
        if (nameWidth > half)
            nameWidth = std::max(half, room - tagsWidth);
        shrinkToFit(tagWidths, tagFloors, room - nameWidth);
    }

    double x = right;
    tagRects_.assign(count, QRectF());
    // The index is tested before it is lowered, so the body runs from count - 1 down to 0 without
    // the unsigned value wrapping inside it.
    for (std::size_t i = count; i-- > 0;) {
        x -= tagWidths[i];
        tagRects_[i] = QRectF(x, 0, tagWidths[i], height());
        x -= spacing;
    }
    // After the loop x already lies one spacing left of the first tag, so both cases take off the
    // same spacer and spacing.
    const double titleRight =
        count > 0 ? x - spacerMinimum - spacing : right - spacerMinimum - spacing;

    nameRect_ = QRectF(nameLeft, 0, std::max(0.0, nameWidth), height());
    const double titleLeft = nameRect_.right() + spacing;
    titleRect_ = QRectF(titleLeft, 0, std::max(0.0, titleRight - titleLeft), height());
    // Elided and shaped again only when the text or its room changed: a row that moves or
    // takes an item with the same name and title keeps both.
    if (name_ != nameLine_.source || nameRect_.width() != nameLine_.room) {
        // The stored room starts at -1, which no width here can equal, so the first arrangement
        // shapes the line even for an empty name.
        shownName_ = QFontMetricsF(nameFont()).elidedText(name_, Qt::ElideRight, nameRect_.width());
        fit(nameLine_, name_, nameRect_.width(), shownName_, nameFont());
    }
    if (title_ != titleLine_.source || titleRect_.width() != titleLine_.room) {
        shownTitle_ =
            QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, titleRect_.width());
        fit(titleLine_, title_, titleRect_.width(), shownTitle_, titleFont());
    }
}

void ListRow::fit(FittedLine& fitted, const QString& source, double room, const QString& text,
                  const QFont& font) {
    fitted.source = source;
    fitted.room = room;
    // The direction comes from the text as shown, after eliding.
    const bool rightToLeft = lineFlags(text) & Qt::TextForceRightToLeft;
    // resolve() fills in from the widget's font whatever the given font leaves unset.
    fitted.line.setText(text, font.resolve(this->font()),
                        rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void ListRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SelectionBackground::listRow(selected_).paint(painter, QRectF(rect()), *this);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Colours are looked up at each paint, so a change of appearance needs no new arrangement.
    const QColor subdued = palem::Color::textSubdued().resolved(*this);
    if (number_) {
        painter.setFont(numberFont());
        painter.setPen(subdued);
        painter.drawText(QRectF(padding, 0, numberWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::number(*number_));
    }

    painter.setPen(palem::Color::text().resolved(*this));
    nameLine_.line.draw(painter, nameRect_);

    if (!shownTitle_.isEmpty()) {
        painter.setPen(subdued);
        titleLine_.line.draw(painter, titleRect_);
    }

    // Each change of tags_ is followed by arrange(), which makes one rectangle per tag, so the
    // same index fits both lists.
    for (std::size_t i = 0; i < tags_.size(); ++i)
        tags_[i].paint(painter, tagRects_[i], *this);
}

} // namespace ferrow
