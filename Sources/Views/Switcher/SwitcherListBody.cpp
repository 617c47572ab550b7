#include "Views/Switcher/SwitcherListBody.h"

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "PalemDesign/Tokens/DynamicColor.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Switcher/LaneCaption.h"
#include "Views/Switcher/ListRow.h"
#include "Views/Switcher/SwitcherItemInteraction.h"
#include "Views/Switcher/TileText.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ferrow {

namespace {

// The header's and the footer's heights, which the panel's height limit also holds.
constexpr int chromeHeight = 38 + 36;
constexpr int stackPadding = 6;
constexpr int stackSpacing = 1;

constexpr double captionPaddingX = 10;
constexpr double captionPaddingTop = 6;
constexpr double captionPaddingBottom = 3;
constexpr double captionSymbolSize = 9;
constexpr double captionSpacing = 6;

const QFont& captionFont() {
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

QTextOption captionOption() {
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The wrapped caption's height at a width.
double captionTextHeight(const QString& text, double width) {
    QTextLayout layout(text, captionFont());
    layout.setTextOption(captionOption());
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        height += line.height();
    }
    layout.endLayout();
    return std::ceil(height);
}

// A row's identity: its target, and which listing of that target it is, so that an item listed
// twice still gets two rows.
struct RowKey {
    SwitcherTarget target;
    int occurrence = 0;
    friend bool operator==(const RowKey&, const RowKey&) = default;
};

struct RowKeyHash {
    std::size_t operator()(const RowKey& key) const noexcept {
        return std::hash<SwitcherTarget>{}(key.target) * 31 +
               static_cast<std::size_t>(key.occurrence);
    }
};

} // namespace

struct SwitcherListBody::Parts {
    // A caption (item < 0) or a row of the copied layout, with its place in the content.
    struct Entry {
        int section = 0;
        int item = -1;
        int caption = -1;
        RowKey key;
        std::optional<int> number;
        int y = 0;
        int height = 0;
    };
    struct Row {
        SwitcherItemInteraction* wrapper = nullptr;
        ListRow* row = nullptr;
        bool keep = false;
    };

    QWidget* canvas = nullptr;
    // What the rows are made from: the layout as of the last refresh, since scrolling makes rows
    // between refreshes.
    SwitcherLayout layout;
    std::vector<Entry> entries;
    std::unordered_map<RowKey, std::size_t, RowKeyHash> entryOf;
    std::vector<Caption*> captions;
    std::unordered_map<RowKey, Row, RowKeyHash> rows;
    // Hidden rows of items no longer in view, made over for the next ones that come into view.
    std::vector<Row> spares;
    int rowHeight = 0;
    int listWidth = 0;
    // The most the scroll area may take of the panel's height.
    int heightLimit = 0;
    int contentHeight = 2 * stackPadding;
    // The height last asked of the enclosing layout.
    int hintHeight = -1;
    int placedWidth = -1;
    std::optional<SwitcherTarget> lastSelected;
    std::optional<SwitcherTarget> pendingReveal;
    bool materializing = false;

    // Brings a row made or kept for the entry up to date.
    void update(Row& row, const Entry& entry) const {
        const SwitcherItem& item = itemOf(entry);
        row.row->setItem(item);
        row.row->apply(entry.number, lastSelected == item.target, layout.fromApp, rowHeight);
        row.wrapper->setItem(item);
        row.wrapper->refresh();
    }

    const SwitcherItem& itemOf(const Entry& entry) const {
        return layout.sections[static_cast<std::size_t>(entry.section)]
            .items[static_cast<std::size_t>(entry.item)];
    }
};

SwitcherListBody::Caption::Caption(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void SwitcherListBody::Caption::setSection(Lane lane, const std::string& caption) {
    const QString text = palem::oneLine(caption);
    if (lane == lane_ && text == text_)
        return;
    lane_ = lane;
    text_ = text;
    setAccessibleName(text_);
    update();
}

int SwitcherListBody::Caption::heightFor(int width) const {
    const double textWidth = width - 2 * captionPaddingX - captionSymbolSize - captionSpacing;
    const double content = std::max(captionTextHeight(text_, textWidth), captionSymbolSize);
    return static_cast<int>(std::ceil(captionPaddingTop + content + captionPaddingBottom));
}

void SwitcherListBody::Caption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = LaneCaption::color(lane_).resolved(*this);
    const QRectF content = QRectF(rect()).adjusted(captionPaddingX, captionPaddingTop,
                                                   -captionPaddingX, -captionPaddingBottom);
    const QRectF symbol(content.left(), content.center().y() - captionSymbolSize / 2,
                        captionSymbolSize, captionSymbolSize);
    palem::SystemSymbol::draw(painter, symbol, LaneCaption::symbol(lane_), ink);
    const QRectF textRect = content.adjusted(captionSymbolSize + captionSpacing, 0, 0, 0);
    const double textHeight = captionTextHeight(text_, textRect.width());
    painter.setFont(captionFont());
    painter.setPen(ink);
    QTextOption option = captionOption();
    if (text_.isRightToLeft())
        option.setTextDirection(Qt::RightToLeft);
    painter.drawText(QRectF(textRect.left(), textRect.center().y() - textHeight / 2,
                            textRect.width(), textHeight),
                     text_, option);
}

SwitcherListBody::SwitcherListBody(SwitcherViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    parts_->canvas = new QWidget;
    scroll_->setWidget(parts_->canvas);
    // After setWidget, which turns filling on: the rows stand on the panel's surface.
    parts_->canvas->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_);

    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { materialize(); });
    queuedRefresh_.subscribe(model_.objectWillChange);

    // The selection at construction is the initial value: it is not scrolled to.
    if (auto selected = model_.session().selectedItem())
        parts_->lastSelected = selected->target;
    refresh();
}

SwitcherListBody::~SwitcherListBody() = default;

void SwitcherListBody::refreshNow() {
    queuedRefresh_.run();
}

void SwitcherListBody::refresh() {
    // The root view shows one body and refreshes it as it does; the other waits, so that a
    // search never lays out hidden rows or tiles.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    Parts& parts = *parts_;
    const SwitchSession& session = model_.session();
    parts.layout = session.layout();
    const SwitcherMetrics& metrics = model_.metrics();
    parts.rowHeight = static_cast<int>(std::lround(metrics.rowHeight));
    parts.listWidth = static_cast<int>(std::lround(metrics.listWidth));
    parts.heightLimit =
        std::max(0, static_cast<int>(std::floor(model_.maxHeight())) - chromeHeight);

    parts.entries.clear();
    parts.entryOf.clear();
    int shownSections = 0;
    int flatPosition = 0;
    bool numbered = false;
    for (std::size_t s = 0; s < parts.layout.sections.size(); ++s) {
        const LaneSection& section = parts.layout.sections[s];
        if (section.items.empty())
            continue;
        // Captions are kept by the position of their section among those shown.
        const int position = shownSections++;
        if (section.lane != Lane::results) {
            if (static_cast<std::size_t>(position) >= parts.captions.size())
                parts.captions.resize(static_cast<std::size_t>(position) + 1, nullptr);
            auto*& caption = parts.captions[static_cast<std::size_t>(position)];
            if (!caption)
                caption = new Caption(parts.canvas);
            caption->setSection(section.lane, section.caption);
            caption->show();
            Parts::Entry entry;
            entry.section = static_cast<int>(s);
            entry.caption = position;
            parts.entries.push_back(entry);
        } else if (static_cast<std::size_t>(position) < parts.captions.size()) {
            if (auto*& caption = parts.captions[static_cast<std::size_t>(position)]) {
                delete caption;
                caption = nullptr;
            }
        }
        for (std::size_t i = 0; i < section.items.size(); ++i) {
            Parts::Entry entry;
            entry.section = static_cast<int>(s);
            entry.item = static_cast<int>(i);
            entry.key = {section.items[i].target, 0};
            while (parts.entryOf.contains(entry.key))
                ++entry.key.occurrence;
            // Only the first nine items can carry a number, and the first one has a number
            // whenever any has; a repeat carries its first listing's. Asking the model for these
            // alone keeps a refresh of a long list cheap.
            if (entry.key.occurrence > 0)
                entry.number = parts.entries[parts.entryOf.at({entry.key.target, 0})].number;
            else if (flatPosition < 9 && (flatPosition == 0 || numbered))
                entry.number = model_.number(section.items[i]);
            if (flatPosition++ == 0)
                numbered = entry.number.has_value();
            parts.entryOf.emplace(entry.key, parts.entries.size());
            parts.entries.push_back(entry);
        }
    }
    while (parts.captions.size() > static_cast<std::size_t>(shownSections)) {
        delete parts.captions.back();
        parts.captions.pop_back();
    }

    std::optional<SwitcherTarget> selected;
    if (auto item = session.selectedItem())
        selected = item->target;
    if (selected != parts.lastSelected && selected)
        parts.pendingReveal = selected;
    parts.lastSelected = selected;

    place();
    revealPending();
    // Rows that stay are brought up to date; place() only made and moved them.
    for (auto& [key, row] : parts.rows)
        if (auto found = parts.entryOf.find(key); found != parts.entryOf.end())
            parts.update(row, parts.entries[found->second]);
}

void SwitcherListBody::place() {
    Parts& parts = *parts_;
    const int width = std::max(0, scroll_->viewport()->width());
    const int innerWidth = std::max(0, width - 2 * stackPadding);
    int y = stackPadding;
    for (auto& entry : parts.entries) {
        entry.y = y;
        if (entry.item < 0) {
            Caption* caption = parts.captions[static_cast<std::size_t>(entry.caption)];
            entry.height = caption->heightFor(innerWidth);
            caption->setGeometry(stackPadding, y, innerWidth, entry.height);
        } else {
            entry.height = parts.rowHeight;
        }
        y += entry.height + stackSpacing;
    }
    const int contentHeight =
        parts.entries.empty() ? 2 * stackPadding : y - stackSpacing + stackPadding;
    parts.contentHeight = contentHeight;
    parts.placedWidth = width;
    parts.canvas->resize(width, contentHeight);
    // The limit moves with the panel's display, the content with the layout.
    if (const int hint = sizeHint().height(); hint != parts.hintHeight) {
        parts.hintHeight = hint;
        updateGeometry();
    }
    materialize();
}

void SwitcherListBody::materialize() {
    Parts& parts = *parts_;
    if (parts.materializing)
        return;
    parts.materializing = true;
    const int top = scroll_->verticalScrollBar()->value();
    // Hidden, the viewport may not have its height yet: count with the one it will get.
    const int visible = std::max(scroll_->viewport()->height(), sizeHint().height());
    // Rows are made just ahead of the visible part, and dropped only well beyond it, so that
    // scrolling back and forth does not churn.
    const int makeMargin = 2 * parts.rowHeight;
    const int keepMargin = std::max(visible / 2, 4 * parts.rowHeight);
    const int makeFrom = top - makeMargin, makeTo = top + visible + makeMargin;
    const int keepFrom = top - keepMargin, keepTo = top + visible + keepMargin;
    const int rowWidth = std::max(0, parts.placedWidth - 2 * stackPadding);

    const auto within = [](const Parts::Entry& entry, int from, int to) {
        return entry.item >= 0 && entry.y + entry.height >= from && entry.y <= to;
    };

    for (auto& [key, row] : parts.rows)
        row.keep = false;
    for (const auto& entry : parts.entries)
        if (within(entry, keepFrom, keepTo))
            if (auto found = parts.rows.find(entry.key); found != parts.rows.end())
                found->second.keep = true;
    // Rows that went away are hidden and kept for the next new items: a keystroke that changes
    // the results then makes no widgets.
    for (auto it = parts.rows.begin(); it != parts.rows.end();) {
        if (it->second.keep) {
            ++it;
            continue;
        }
        SwitcherItemInteraction* wrapper = it->second.wrapper;
        wrapper->hide();
        // A row whose menu is open stays that item's until it goes.
        if (wrapper->openMenu() && wrapper->openMenu()->isVisible()) {
            wrapper->setParent(nullptr);
            wrapper->deleteLater();
        } else {
            parts.spares.push_back(it->second);
        }
        it = parts.rows.erase(it);
    }

    for (const auto& entry : parts.entries) {
        if (!within(entry, keepFrom, keepTo))
            continue;
        auto found = parts.rows.find(entry.key);
        if (found == parts.rows.end()) {
            if (!within(entry, makeFrom, makeTo))
                continue;
            const SwitcherItem& item = parts.itemOf(entry);
            Parts::Row made;
            if (!parts.spares.empty()) {
                made = parts.spares.back();
                parts.spares.pop_back();
                parts.update(made, entry);
            } else {
                made.row = new ListRow(item, model_);
                made.wrapper = new SwitcherItemInteraction(model_, item, made.row, parts.canvas);
                made.wrapper->installEventFilter(this);
            }
            found = parts.rows.emplace(entry.key, made).first;
            made.wrapper->setGeometry(stackPadding, entry.y, rowWidth, entry.height);
            made.wrapper->show();
        } else {
            found->second.wrapper->setGeometry(stackPadding, entry.y, rowWidth, entry.height);
        }
    }

    constexpr std::size_t sparesKept = 16;
    while (parts.spares.size() > sparesKept) {
        // Possibly inside one of its own event handlers (a wheel on it): the event loop deletes
        // it.
        SwitcherItemInteraction* wrapper = parts.spares.back().wrapper;
        parts.spares.pop_back();
        wrapper->setParent(nullptr);
        wrapper->deleteLater();
    }
    parts.materializing = false;
}

void SwitcherListBody::revealPending() {
    Parts& parts = *parts_;
    if (!parts.pendingReveal || !isVisible())
        return;
    const int viewport = scroll_->viewport()->height();
    if (viewport <= 0)
        return;
    const auto target = *std::exchange(parts.pendingReveal, std::nullopt);
    const auto found = parts.entryOf.find(RowKey{target, 0});
    if (found == parts.entryOf.end())
        return;
    const auto& entry = parts.entries[found->second];
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setRange(0, std::max(0, parts.contentHeight - viewport));
    // The least scrolling that shows the whole row.
    int value = bar->value();
    if (entry.y < value)
        value = entry.y;
    else if (entry.y + entry.height > value + viewport)
        value = entry.y + entry.height - viewport;
    bar->setValue(value);
}

bool SwitcherListBody::eventFilter(QObject* watched, QEvent* event) {
    // Rows shown or scrolled under a resting pointer are entered without the pointer moving:
    // hover must not take the selection from the keys that scrolled them there. A pointer that
    // really moves onto a row sends it a move as well.
    if (event->type() == QEvent::Enter && watched != scroll_->viewport())
        return true;
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        if (scroll_->viewport()->width() != parts_->placedWidth)
            place();
        else
            materialize();
        revealPending();
    }
    return QWidget::eventFilter(watched, event);
}

void SwitcherListBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    revealPending();
}

ListRow* SwitcherListBody::row(const SwitcherTarget& target) const {
    const auto found = parts_->rows.find(RowKey{target, 0});
    return found == parts_->rows.end() ? nullptr : found->second.row;
}

SwitcherItemInteraction* SwitcherListBody::item(const SwitcherTarget& target) const {
    const auto found = parts_->rows.find(RowKey{target, 0});
    return found == parts_->rows.end() ? nullptr : found->second.wrapper;
}

std::vector<ListRow*> SwitcherListBody::rows() const {
    std::vector<ListRow*> result;
    for (const auto& entry : parts_->entries) {
        if (entry.item < 0)
            continue;
        const auto found = parts_->rows.find(entry.key);
        if (found != parts_->rows.end())
            result.push_back(found->second.row);
    }
    return result;
}

std::vector<const SwitcherListBody::Caption*> SwitcherListBody::captions() const {
    std::vector<const Caption*> result;
    for (const auto& entry : parts_->entries)
        if (entry.item < 0)
            result.push_back(parts_->captions[static_cast<std::size_t>(entry.caption)]);
    return result;
}

QRect SwitcherListBody::rowRect(const SwitcherTarget& target) const {
    const auto found = parts_->entryOf.find(RowKey{target, 0});
    if (found == parts_->entryOf.end())
        return {};
    const auto& entry = parts_->entries[found->second];
    return {stackPadding, entry.y, std::max(0, parts_->placedWidth - 2 * stackPadding),
            entry.height};
}

int SwitcherListBody::contentHeight() const {
    return parts_->contentHeight;
}

QSize SwitcherListBody::sizeHint() const {
    // A short list takes its content's height; a long one stops at the limit and scrolls.
    return {parts_->listWidth, std::min(parts_->contentHeight, parts_->heightLimit)};
}

QSize SwitcherListBody::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

} // namespace ferrow
