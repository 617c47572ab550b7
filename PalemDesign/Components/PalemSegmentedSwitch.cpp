/*
 * Holds a row of segment buttons and one selected index, with -1 for none, and paints the trough,
 * pill and focus ring behind them. Clicks and keys both go through `choose`, which shows the
 * choice, stores it through the bound writer if there is one, emits `activated` and reads the
 * value back. `setSelectedIndex` is the one place that changes the index, and it sets the
 * segments' checked states with it. The segments never take the focus, so the switch handles the
 * keys.
 */
#include "PalemDesign/Components/PalemSegmentedSwitch.h"

#include "Helpers/Palem/PalemSegmentMove.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <optional>

namespace palem {
namespace {

// The switch's lengths off the spacing and radius scales.
constexpr double troughRadius = 6;
constexpr int segmentSidePadding = 10;
constexpr int segmentTopPadding = Spacing::space2;
constexpr int troughPadding = Spacing::space2;
constexpr int margin = static_cast<int>(focusRingWidth);
// The pill's shadow: black at this strength, one pixel down (its 0.5 px blur is below a pixel).
constexpr float pillShadowOpacity = 0.12f;
constexpr double pillShadowOffset = 1;
constexpr double disabledOpacity = 0.5;

// One segment: its title on the whole padded area, which takes the clicks. The switch paints the
// pill behind it and keeps the keyboard focus.
class Segment final : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setFont(Font::captionMedium());
        setFocusPolicy(Qt::NoFocus);
        // Checked stands for selected, so assistive tools read the trait; the switch sets it.
        setCheckable(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics = fontMetrics();
        return {metrics.horizontalAdvance(text()) + 2 * segmentSidePadding,
                metrics.height() + 2 * segmentTopPadding};
    }

protected:
    // The base class would toggle the checked state on a click. A click on the chosen segment
    // would then uncheck it, and `setSelectedIndex` would not repair that, because the index has
    // not changed.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Opacity set on the switch's painter does not reach its children, so each segment fades
        // its own title.
        if (!isEnabled())
            painter.setOpacity(disabledOpacity);
        painter.setFont(font());
        painter.setPen((isChecked() ? Color::text() : Color::textSubdued()).resolved(*this));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

std::optional<PalemSegmentMove> moveFor(const QKeyEvent& event, Qt::LayoutDirection direction) {
    // In a right-to-left row the next segment lies to the left, so Left and Right swap; Home and
    // End do not.
    const bool mirrored = direction == Qt::RightToLeft;
    switch (event.key()) {
    case Qt::Key_Left:
        return mirrored ? PalemSegmentMove::next : PalemSegmentMove::previous;
    case Qt::Key_Right:
        return mirrored ? PalemSegmentMove::previous : PalemSegmentMove::next;
    case Qt::Key_Home:
        return PalemSegmentMove::first;
    case Qt::Key_End:
        return PalemSegmentMove::last;
    default:
        return std::nullopt;
    }
}

} // namespace

PalemSegmentedSwitch::PalemSegmentedSwitch(const QStringList& titles, QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin + troughPadding, margin + troughPadding, margin + troughPadding,
                            margin + troughPadding);
    row->setSpacing(0);
    for (const QString& title : titles) {
        auto* segment = new Segment(title, this);
        // The count before the append is this segment's own index: 0 for the first.
        const int index = int(segments_.size());
        connect(segment, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        row->addWidget(segment, 0, Qt::AlignVCenter);
        segments_.push_back(segment);
    }
}

int PalemSegmentedSwitch::count() const {
    return int(segments_.size());
}

QAbstractButton* PalemSegmentedSwitch::segment(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return segments_[std::size_t(index)];
}

void PalemSegmentedSwitch::setSelectedIndex(int index) {
    // Outside values collapse to -1 first, so with three segments 3 and -5 mean the same, and a
    // second one returns below without a repaint.
    if (index < 0 || index >= count())
        index = -1;
    if (index == selected_)
        return;
    selected_ = index;
    for (int each = 0; each < count(); ++each)
        segments_[std::size_t(each)]->setChecked(each == index);
    // The pill moves at once, unanimated.
    update();
}

void PalemSegmentedSwitch::refresh() {
    if (bound_)
        setSelectedIndex(bound_());
}

// With segment 0 chosen and a writer that refuses 2, the selection moves to 2, `activated(2)` is
// emitted, and the last read moves it back to 0.
void PalemSegmentedSwitch::choose(int index) {
    setSelectedIndex(index);
    // The writer or a slot may delete the switch; the pointer then turns null, and members must
    // not be touched after that.
    const QPointer<PalemSegmentedSwitch> alive(this);
    if (write_)
        write_(index);
    if (!alive)
        return;
    emit activated(index);
    // What was stored is what shows, should the write have been refused or changed.
    if (alive)
        refresh();
}

void PalemSegmentedSwitch::keyPressEvent(QKeyEvent* event) {
    const auto move = moveFor(*event, layoutDirection());
    // Keypad arrows carry the keypad modifier and still count; with another modifier, such as
    // Ctrl, the key goes to the base class.
    if (!move || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when there is no target, so the key does not travel on to the parent.
    event->accept();
    if (const auto target = segmentAfter(*move, selected_, count()))
        choose(*target);
}

QRectF PalemSegmentedSwitch::trough() const {
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

void PalemSegmentedSwitch::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PalemSegmentedSwitch::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void PalemSegmentedSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF box = trough();
    QPainterPath shape;
    shape.addRoundedRect(box, troughRadius, troughRadius);
    painter.fillPath(shape, Color::surfaceTertiary().resolved(*this));

    if (const QAbstractButton* chosen = segment(selected_)) {
        const QRectF pill = QRectF(chosen->geometry());
        QPainterPath pillShape;
        pillShape.addRoundedRect(pill, Radius::small, Radius::small);
        // Filled first, so the pill covers all but the strip below it.
        painter.fillPath(pillShape.translated(0, pillShadowOffset),
                         QColor::fromRgbF(0, 0, 0, pillShadowOpacity));
        painter.fillPath(pillShape, Color::controlBackground().resolved(*this));
    }

    if (hasFocus())
        drawFocusRing(painter, *this, box, troughRadius);
}

} // namespace palem
