#include "Views/Switcher/SwitcherLanesBody.h"

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "Views/Switcher/IconTile.h"
#include "Views/Switcher/LaneCaption.h"
#include "Views/Switcher/PreviewTile.h"
#include "Views/Switcher/SwitcherItemInteraction.h"
#include "Views/Switcher/TileText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ferrow {

namespace {

constexpr double tileSpacing = 2;
constexpr double lanePadding = 6;
constexpr double laneSpacing = 4;
constexpr double captionHeight = 18;
constexpr double separatorWidth = 0.5;
constexpr double rowSidePadding = 4;
constexpr double rowVerticalPadding = 10;
constexpr double gridPadding = 10;
// The header's and the footer's heights, which the grid leaves to them.
constexpr double chromeHeight = 38 + 36;
constexpr int scrollIndicatorWidth = 8;

// A target may appear in more than one section; each appearance is its own tile.
struct TileKey {
    SwitcherTarget target;
    int occurrence = 0;
    friend bool operator==(const TileKey&, const TileKey&) = default;
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& key) const noexcept {
        return std::hash<SwitcherTarget>{}(key.target) * 31 +
               static_cast<std::size_t>(key.occurrence);
    }
};

QSize tileSize(SwitcherStyle style, const SwitcherMetrics& metrics, const SwitcherItem& item) {
    return style == SwitcherStyle::icons ? IconTile::sizeFor(metrics)
                                         : PreviewTile::sizeFor(metrics, item.reason.has_value());
}

// The tiles of one container, kept by key across refreshes and updated in place. A tile no
// longer shown (scrolled away, or its session ended) is kept hidden for a while, so that the
// next showing of its item finds it made, with its texts (and, within bounds, picture) ready.
class TileSet {
public:
    TileSet(SwitcherViewModel& model, QWidget& parent) : model_(model), parent_(parent) {}

    // Reads what every tile shares once for the pass, not once per tile.
    void begin() {
        seen_.clear();
        occurrences_.clear();
        metrics_ = &model_.metrics();
        const auto selected = model_.session().selectedItem();
        selected_ = selected ? std::optional(selected->target) : std::nullopt;
    }

    SwitcherItemInteraction* take(const SwitcherItem& item, SwitcherStyle style) {
        TileKey key{item.target, occurrences_[item.target]++};
        seen_.push_back(key);
        auto found = tiles_.find(key);
        if (found == tiles_.end())
            found = bringBack(key);
        if (found != tiles_.end() && !fits(*found->second, style)) {
            discard(found->second);
            tiles_.erase(found);
            found = tiles_.end();
        }
        if (found == tiles_.end()) {
            QWidget* content = style == SwitcherStyle::icons
                                   ? static_cast<QWidget*>(new IconTile(model_, item))
                                   : new PreviewTile(model_, item);
            auto* tile = new SwitcherItemInteraction(model_, item, content, &parent_);
            tile->setFixedSize(content->size());
            tile->show();
            tiles_.emplace(key, tile);
            return tile;
        }
        SwitcherItemInteraction* tile = found->second;
        if (auto* preview = dynamic_cast<PreviewTile*>(tile->content())) {
            const bool selected = selected_ == item.target;
            // Most passes change one tile (a picture came, the selection moved): the others
            // are left alone, so that nothing of them is read again or repainted.
            if (preview->isCurrent(item, *metrics_, selected))
                return tile;
            preview->apply(item, *metrics_, selected);
        } else if (auto* icon = dynamic_cast<IconTile*>(tile->content())) {
            icon->setItem(item);
            icon->refresh();
        }
        tile->setItem(item);
        tile->refresh();
        if (tile->size() != tile->content()->size())
            tile->setFixedSize(tile->content()->size());
        return tile;
    }

    // Drops every tile not taken since begin().
    void end() {
        std::unordered_map<TileKey, SwitcherItemInteraction*, TileKeyHash> kept;
        for (const auto& key : seen_) {
            if (auto found = tiles_.find(key); found != tiles_.end()) {
                kept.emplace(key, found->second);
                tiles_.erase(found);
            }
        }
        const bool retiring = !tiles_.empty();
        for (auto& [key, tile] : tiles_)
            retire(key, tile);
        tiles_ = std::move(kept);
        if (retiring)
            boundKeptPictures();
    }

    void clear() {
        begin();
        end();
    }

    SwitcherItemInteraction* find(const SwitcherTarget& target) const {
        const auto found = tiles_.find(TileKey{target, 0});
        return found == tiles_.end() ? nullptr : found->second;
    }

private:
    // Two grids of windows in view, one for each of two sessions.
    static constexpr std::size_t retiredBound = 256;

    void retire(const TileKey& key, SwitcherItemInteraction* tile) {
        tile->hide();
        retired_.emplace_back(key, tile);
        if (retired_.size() > retiredBound) {
            discard(retired_.front().second);
            retired_.pop_front();
        }
    }

    static qsizetype pictureBytes(const SwitcherItemInteraction& tile) {
        const auto* preview = dynamic_cast<const PreviewTile*>(tile.content());
        return preview ? preview->thumbnailImage().sizeInBytes() : 0;
    }

    // Kept tiles keep their scaled pictures, the latest first, only while those weigh no more
    // than a full picture frame for each tile in view: a show that goes back to the last
    // session's windows finds them ready, and hundreds of kept tiles never hold as much as the
    // store itself. The others keep their widget and texts, and scale the store's picture again
    // when shown.
    void boundKeptPictures() {
        const qreal ratio = parent_.devicePixelRatioF();
        const auto frameBytes = static_cast<qsizetype>(std::ceil(metrics_->previewWidth * ratio) *
                                                       std::ceil(metrics_->previewHeight * ratio)) *
                                4;
        auto allowed = static_cast<qsizetype>(tiles_.size()) * frameBytes;
        for (auto kept = retired_.rbegin(); kept != retired_.rend(); ++kept) {
            auto* preview = dynamic_cast<PreviewTile*>(kept->second->content());
            if (!preview || !preview->showsThumbnail())
                continue;
            const qsizetype bytes = preview->thumbnailImage().sizeInBytes();
            if (bytes <= allowed)
                allowed -= bytes;
            else
                preview->releasePicture();
        }
    }

    std::unordered_map<TileKey, SwitcherItemInteraction*, TileKeyHash>::iterator
    bringBack(const TileKey& key) {
        const auto kept = std::find_if(retired_.begin(), retired_.end(),
                                       [&](const auto& retired) { return retired.first == key; });
        if (kept == retired_.end())
            return tiles_.end();
        SwitcherItemInteraction* tile = kept->second;
        retired_.erase(kept);
        tile->show();
        return tiles_.emplace(key, tile).first;
    }

    static bool fits(const SwitcherItemInteraction& tile, SwitcherStyle style) {
        const bool isIcon = dynamic_cast<IconTile*>(tile.content()) != nullptr;
        return isIcon == (style == SwitcherStyle::icons);
    }
    // Later, not now: the tile may be inside its own event (its menu's action ended the switch).
    static void discard(SwitcherItemInteraction* tile) {
        tile->hide();
        tile->deleteLater();
    }

    SwitcherViewModel& model_;
    QWidget& parent_;
    std::unordered_map<TileKey, SwitcherItemInteraction*, TileKeyHash> tiles_;
    std::unordered_map<SwitcherTarget, int> occurrences_;
    std::vector<TileKey> seen_;
    // Oldest first.
    std::deque<std::pair<TileKey, SwitcherItemInteraction*>> retired_;
    const SwitcherMetrics* metrics_ = nullptr;
    std::optional<SwitcherTarget> selected_;
};

} // namespace

// The lanes side by side. Placed by hand: the half-point separators sit between whole-point
// columns, and the row's width is exactly what the metrics count.
class SwitcherLanesBody::LanesRow final : public QWidget {
public:
    LanesRow(SwitcherViewModel& model, QWidget* parent) : QWidget(parent), tiles_(model, *this) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void apply(const std::vector<const LaneSection*>& sections, SwitcherStyle style,
               const SwitcherMetrics& metrics) {
        while (captions_.size() > sections.size()) {
            delete captions_.back();
            captions_.pop_back();
        }
        const double tileWidth = metrics.tileWidth(style);
        const std::vector<double> oldSeparators = std::exchange(separators_, {});
        double x = rowSidePadding;
        double tallest = 0;
        tiles_.begin();
        for (std::size_t position = 0; position < sections.size(); ++position) {
            const LaneSection& section = *sections[position];
            if (position > 0) {
                separators_.push_back(x);
                x += separatorWidth;
            }
            const auto count = static_cast<double>(section.items.size());
            const double width = 2 * lanePadding + count * tileWidth + (count - 1) * tileSpacing;
            // Whole points for widgets; the half point rounds up, which the row's own
            // rounding-up leaves room for.
            const double left = std::ceil(x) + lanePadding;
            if (position >= captions_.size()) {
                captions_.push_back(new LaneCaption(section, this));
                captions_.back()->show();
            } else {
                captions_[position]->setSection(section);
            }
            const double tilesWidth = width - 2 * lanePadding;
            captions_[position]->setGeometry(
                static_cast<int>(left), static_cast<int>(rowVerticalPadding),
                static_cast<int>(tilesWidth), static_cast<int>(captionHeight));
            const double tilesTop = rowVerticalPadding + captionHeight + laneSpacing;
            double tileLeft = left;
            double columnHeight = captionHeight + laneSpacing;
            for (const auto& item : section.items) {
                SwitcherItemInteraction* tile = tiles_.take(item, style);
                tile->move(static_cast<int>(tileLeft), static_cast<int>(tilesTop));
                tileLeft += tileWidth + tileSpacing;
                columnHeight = std::max(columnHeight, captionHeight + laneSpacing + tile->height());
            }
            tallest = std::max(tallest, columnHeight);
            x += width;
        }
        tiles_.end();
        // Repainting the row would repaint every tile on it; only the separators are its own.
        if (separators_ != oldSeparators || tallest != height_)
            update();
        height_ = tallest;
        setFixedSize(static_cast<int>(std::ceil(x + rowSidePadding)),
                     static_cast<int>(std::ceil(tallest + 2 * rowVerticalPadding)));
    }

    void clear() {
        tiles_.clear();
        for (auto* caption : captions_)
            delete caption;
        captions_.clear();
        separators_.clear();
    }

    SwitcherItemInteraction* find(const SwitcherTarget& target) const {
        return tiles_.find(target);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (separators_.empty())
            return;
        QPainter painter(this);
        const QColor color = palem::Color::separator().resolved(*this);
        for (const double x : separators_)
            painter.fillRect(QRectF(x, rowVerticalPadding, separatorWidth, height_), color);
    }

private:
    TileSet tiles_;
    std::vector<LaneCaption*> captions_;
    std::vector<double> separators_;
    double height_ = 0;
};

// All tiles in fixed columns. Only the rows in view (and one beyond each edge) have tiles.
class SwitcherLanesBody::GridContent final : public QWidget {
public:
    GridContent(SwitcherViewModel& model, QWidget* parent) : QWidget(parent), tiles_(model, *this) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void apply(const std::vector<const LaneSection*>& sections, SwitcherStyle style,
               const SwitcherMetrics& metrics, double maxWidth) {
        // Copied only when they changed: most refreshes (a picture, the selection) keep them.
        if (!holds(sections)) {
            items_.clear();
            for (const auto* section : sections)
                items_.insert(items_.end(), section->items.begin(), section->items.end());
        }
        style_ = style;
        columns_ = metrics.columns(style, maxWidth);
        tileWidth_ = metrics.tileWidth(style);
        rowHeight_ = 0;
        for (const auto& item : items_)
            rowHeight_ =
                std::max(rowHeight_, static_cast<double>(tileSize(style, metrics, item).height()));
        const auto rows = static_cast<double>(rowCount());
        const double height =
            2 * gridPadding + rows * rowHeight_ + std::max(0.0, rows - 1) * tileSpacing;
        setFixedSize(static_cast<int>(std::ceil(metrics.gridWidth(style, maxWidth))),
                     static_cast<int>(std::ceil(height)));
        materialize();
    }

    void setVisibleArea(QRect area) {
        visible_ = area;
        materialize();
    }

    // The tile rectangle of the item at `index`, whether its tile exists or not.
    QRectF itemRect(std::size_t index) const {
        const auto row = static_cast<double>(index / static_cast<std::size_t>(columns_));
        const auto column = static_cast<double>(index % static_cast<std::size_t>(columns_));
        return {gridPadding + column * (tileWidth_ + tileSpacing),
                gridPadding + row * (rowHeight_ + tileSpacing), tileWidth_, rowHeight_};
    }

    const std::vector<SwitcherItem>& items() const { return items_; }

    void clear() {
        items_.clear();
        tiles_.clear();
    }

    SwitcherItemInteraction* find(const SwitcherTarget& target) const {
        return tiles_.find(target);
    }

private:
    bool holds(const std::vector<const LaneSection*>& sections) const {
        std::size_t position = 0;
        for (const auto* section : sections)
            for (const auto& item : section->items)
                if (position >= items_.size() || !(items_[position++] == item))
                    return false;
        return position == items_.size();
    }

    std::size_t rowCount() const {
        const auto columns = static_cast<std::size_t>(columns_);
        return (items_.size() + columns - 1) / columns;
    }

    void materialize() {
        tiles_.begin();
        const std::size_t rows = rowCount();
        // Nothing before the scroll view has told what it shows.
        if (rows > 0 && rowHeight_ > 0 && visible_.isValid()) {
            const double pitch = rowHeight_ + tileSpacing;
            const QRect area = visible_;
            const double top = std::max(0.0, (area.top() - gridPadding) / pitch - 1);
            const double bottom = (area.bottom() - gridPadding) / pitch + 1;
            const auto first = static_cast<std::size_t>(top);
            const auto last = std::min(rows - 1, static_cast<std::size_t>(std::max(0.0, bottom)));
            const auto columns = static_cast<std::size_t>(columns_);
            for (std::size_t row = first; row <= last; ++row) {
                for (std::size_t index = row * columns;
                     index < std::min(items_.size(), (row + 1) * columns); ++index) {
                    SwitcherItemInteraction* tile = tiles_.take(items_[index], style_);
                    tile->move(itemRect(index).topLeft().toPoint());
                }
            }
        }
        tiles_.end();
    }

    TileSet tiles_;
    std::vector<SwitcherItem> items_;
    SwitcherStyle style_ = SwitcherStyle::previews;
    int columns_ = 1;
    double tileWidth_ = 0;
    double rowHeight_ = 0;
    QRect visible_;
};

SwitcherSelectionLine::SwitcherSelectionLine(QWidget* parent) : QWidget(parent) {
    // Names the selection without widening the panel: it takes the width it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

namespace {

const QFont& lineNameFont() {
    static const QFont font = systemFont(12, QFont::DemiBold);
    return font;
}
const QFont& lineTitleFont() {
    static const QFont font = systemFont(12);
    return font;
}
constexpr double lineSidePadding = 14;
constexpr double lineBottomPadding = 10;
constexpr double lineSpacing = 6;

} // namespace

void SwitcherSelectionLine::setItem(const std::string& name, const std::string& title) {
    if (name == name_ && title == title_)
        return;
    name_ = name;
    title_ = title;
    update();
}

QSize SwitcherSelectionLine::sizeHint() const {
    const double height = std::ceil(QFontMetricsF(lineTitleFont()).height()) + lineBottomPadding;
    return {static_cast<int>(2 * lineSidePadding), static_cast<int>(height)};
}

void SwitcherSelectionLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double available = width() - 2 * lineSidePadding;
    const double lineHeight = height() - lineBottomPadding;
    const QString fullName = palem::oneLine(name_);
    const double nameWidth =
        std::min(QFontMetricsF(lineNameFont()).horizontalAdvance(fullName), available);
    const QString name = palem::elidedLine(name_, lineNameFont(), nameWidth);
    const double titleRoom = std::max(0.0, available - nameWidth - lineSpacing);
    const QString title = palem::elidedLine(title_, lineTitleFont(), titleRoom);
    const double titleWidth =
        title.isEmpty() ? 0 : QFontMetricsF(lineTitleFont()).horizontalAdvance(title);
    const double total = nameWidth + (title.isEmpty() ? 0 : lineSpacing + titleWidth);
    double x = lineSidePadding + std::max(0.0, (available - total) / 2);
    painter.setFont(lineNameFont());
    painter.setPen(palem::Color::text().resolved(*this));
    painter.drawText(QRectF(x, 0, nameWidth + 1, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    x += nameWidth + lineSpacing;
    if (!title.isEmpty()) {
        painter.setFont(lineTitleFont());
        painter.setPen(palem::Color::textSubdued().resolved(*this));
        painter.drawText(QRectF(x, 0, titleWidth + 1, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
}

SwitcherLanesBody::SwitcherLanesBody(SwitcherViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    row_ = new LanesRow(model_, this);
    stack->addWidget(row_, 0, Qt::AlignHCenter | Qt::AlignTop);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("switcher.grid");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The indicator lies over the grid's right padding, so scrolling takes no width from it.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    grid_ = new GridContent(model_, nullptr);
    scroll_->setWidget(grid_);
    // setWidget turns filling on, which makes the grid count as opaque: the panel would leave
    // its surface out beneath it, and the grid, translucent, fills nothing either.
    grid_->setAutoFillBackground(false);
    auto* indicator = new QScrollBar(Qt::Vertical, scroll_);
    indicator->setObjectName("switcher.grid.indicator");
    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, indicator, [indicator, bar](int min, int max) {
        indicator->setRange(min, max);
        indicator->setPageStep(bar->pageStep());
        indicator->setVisible(max > min);
    });
    connect(bar, &QScrollBar::valueChanged, indicator, &QScrollBar::setValue);
    connect(indicator, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        grid_->setVisibleArea(QRect(0, value, scroll_->width(), scroll_->height()));
    });
    indicator->hide();
    scroll_->hide();
    stack->addWidget(scroll_, 0, Qt::AlignHCenter | Qt::AlignTop);

    line_ = new SwitcherSelectionLine(this);
    line_->hide();
    stack->addWidget(line_);

    queuedRefresh_.subscribe(model_.objectWillChange);
    refresh();
}

SwitcherLanesBody::~SwitcherLanesBody() {
    queuedRefresh_.cancel();
}

void SwitcherLanesBody::refreshNow() {
    queuedRefresh_.run();
}

void SwitcherLanesBody::refresh() {
    // The root view shows one body and refreshes it as it does; the other waits, so that a
    // search never lays out hidden rows or tiles.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    const SwitchSession& session = model_.session();
    const SwitcherLayout& layout = session.layout();
    std::vector<const LaneSection*> sections;
    for (const auto& section : layout.sections)
        if (!section.items.empty())
            sections.push_back(&section);
    const SwitcherStyle style = model_.style();
    const SwitcherMetrics& metrics = model_.metrics();
    showsLanes_ = model_.usesLanes();

    if (showsLanes_) {
        grid_->clear();
        scroll_->hide();
        gridShown_ = false;
        row_->apply(sections, style, metrics);
        row_->show();
    } else {
        row_->clear();
        row_->hide();
        grid_->apply(sections, style, metrics, model_.maxWidth());
        const double maxHeight = std::max(0.0, model_.maxHeight() - chromeHeight);
        scroll_->setFixedSize(grid_->width(),
                              static_cast<int>(std::min<double>(grid_->height(), maxHeight)));
        QScrollBar* indicator = scroll_->findChild<QScrollBar*>("switcher.grid.indicator");
        indicator->setGeometry(scroll_->width() - scrollIndicatorWidth, 0, scrollIndicatorWidth,
                               scroll_->height());
        indicator->raise();
        scroll_->show();
        // Without frame or bars the viewport is the scroll view, also before it was first shown.
        grid_->setVisibleArea(
            QRect(0, scroll_->verticalScrollBar()->value(), scroll_->width(), scroll_->height()));
        followSelection();
    }

    const auto selected = session.selectedItem();
    if (style == SwitcherStyle::icons && selected) {
        line_->setItem(selected->app.name, selected->title);
        line_->show();
    } else {
        line_->hide();
    }
    updateGeometry();
}

void SwitcherLanesBody::followSelection() {
    const auto selected = model_.session().selectedItem();
    std::optional<SwitcherTarget> target;
    if (selected)
        target = selected->target;
    const bool first = !std::exchange(gridShown_, true);
    const bool changed = target != followedTarget_;
    followedTarget_ = target;
    // Not for the selection the grid opens with, and a selection gone leaves the grid be.
    if (first || !changed || !target)
        return;
    const auto& items = grid_->items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const SwitcherItem& item) {
        return item.target == *target;
    });
    if (found == items.end())
        return;
    // The least scrolling that shows the whole tile.
    const QRectF tile = grid_->itemRect(static_cast<std::size_t>(found - items.begin()));
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int viewHeight = scroll_->height();
    int value = bar->value();
    if (tile.top() < value)
        value = static_cast<int>(std::floor(tile.top()));
    else if (tile.bottom() > value + viewHeight)
        value = static_cast<int>(std::ceil(tile.bottom())) - viewHeight;
    bar->setValue(value);
}

SwitcherItemInteraction* SwitcherLanesBody::tile(const SwitcherTarget& target) const {
    if (auto* tile = row_->find(target))
        return tile;
    return grid_->find(target);
}

SwitcherSelectionLine* SwitcherLanesBody::selectionLine() const {
    return line_->isHidden() ? nullptr : line_;
}

} // namespace ferrow
