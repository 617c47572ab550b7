/*
 * Places a caption, hints and action buttons by hand, without a layout object. The setters update
 * the children, reusing them by position, and then call refit when the row may have changed; a
 * resize calls it too. refit asks shownCount how many hints fit, and that tries idealWidth with
 * ever fewer hints. All of these read the children's current widths, so the children have to be up
 * to date before refit runs.
 */
#include "PalemDesign/Components/PalemKeyHintBar.h"

#include "PalemDesign/Components/PalemFooterButton.h"
#include "PalemDesign/Components/PalemKeyHint.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/Hairline.h"
#include "PalemDesign/Utilities/OneLine.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace palem {
namespace {

const QFont& leadFont() {
    return Font::captionMedium();
}

// The leading caption: one line at its full width, read as its text.
class LeadCaption final : public QWidget {
public:
    explicit LeadCaption(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        // No text means no width, but the height is already that of one line.
        setFixedSize(0, int(std::ceil(QFontMetricsF(leadFont()).height())));
    }

    void setText(const QString& text) {
        const QString line = oneLine(text);
        if (line == text_)
            return;
        text_ = line;
        setAccessibleName(text_);
        // The width is rounded up so that the last letter is not cut.
        const QFontMetricsF metrics(leadFont());
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(text_))),
                     int(std::ceil(metrics.height())));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(leadFont());
        painter.setPen(Color::text().resolved(*this));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

} // namespace

PalemKeyHintBar::PalemKeyHintBar(std::optional<QString> leadingLabel, std::vector<KeyHint> hints,
                                 std::vector<PalemFooterAction> trailing, QWidget* parent)
    : QWidget(parent), lead_(new LeadCaption(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
    // Hidden explicitly, because setLeadingLabel returns early when the bar starts without a label
    // and would leave the caption as it is.
    lead_->hide();
    setLeadingLabel(std::move(leadingLabel));
    setHints(std::move(hints));
    setTrailing(std::move(trailing));
}

void PalemKeyHintBar::setLeadingLabel(std::optional<QString> label) {
    if (label == leadingLabel_)
        return;
    leadingLabel_ = std::move(label);
    // The cast holds because the constructor always makes lead_ a LeadCaption, a type the header
    // does not know.
    static_cast<LeadCaption*>(lead_)->setText(leadingLabel_.value_or(QString()));
    lead_->setVisible(leadingLabel_.has_value());
    refit();
    updateGeometry();
}

void PalemKeyHintBar::setHints(std::vector<KeyHint> hints) {
    bool changed = hints.size() != hints_.size();
    while (hints_.size() > hints.size()) {
        // The pointer has to leave the list along with its widget, since refit and the width sums
        // go through the whole list.
        delete hints_.back();
        hints_.pop_back();
    }
    for (std::size_t i = 0; i < hints.size(); ++i) {
        if (i < hints_.size()) {
            // The comparison has to come before setHint, which is handed the new hint by move.
            changed = changed || hints_[i]->hint() != hints[i];
            hints_[i]->setHint(std::move(hints[i]));
        } else {
            hints_.push_back(new PalemKeyHint(std::move(hints[i]), this));
        }
    }
    if (!changed)
        return;
    refit();
    updateGeometry();
}

void PalemKeyHintBar::setTrailing(std::vector<PalemFooterAction> trailing) {
    // Only a different number of buttons leads to a new layout; an action swapped in place just
    // goes to its button.
    const bool resized = trailing.size() != buttons_.size();
    while (buttons_.size() > trailing.size()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    for (std::size_t i = 0; i < trailing.size(); ++i) {
        if (i < buttons_.size())
            buttons_[i]->setAction(std::move(trailing[i]));
        else
            buttons_.push_back(new PalemFooterButton(std::move(trailing[i]),
                                                     PalemFooterButton::Style::keyHintBar, this));
    }
    if (!resized)
        return;
    refit();
    updateGeometry();
}

std::vector<KeyHint> PalemKeyHintBar::hints() const {
    std::vector<KeyHint> hints;
    hints.reserve(hints_.size());
    for (const PalemKeyHint* view : hints_)
        hints.push_back(view->hint());
    return hints;
}

int PalemKeyHintBar::leadWidth() const {
    return leadingLabel_ ? lead_->width() : 0;
}

int PalemKeyHintBar::trailingWidth() const {
    int width = 0;
    for (const PalemFooterButton* button : buttons_)
        width += button->width();
    // The size is unsigned, so subtracting 1 from an empty list would wrap around.
    if (!buttons_.empty())
        width += spacing * int(buttons_.size() - 1);
    return width;
}

// The row is the caption (when there is one), the hints, a gap of at least nothing and the row
// of actions, with the spacing between each two of them.
int PalemKeyHintBar::idealWidth(int count) const {
    // Callers may pass a count outside the list: a negative one means no hints, too large a one
    // means all of them.
    count = std::clamp(count, 0, int(hints_.size()));
    int width = 2 * padding;
    if (leadingLabel_)
        width += leadWidth() + spacing;
    for (int i = 0; i < count; ++i)
        width += hints_[std::size_t(i)]->width() + spacing;
    // The gap, then the actions.
    return width + spacing + trailingWidth();
}

QSize PalemKeyHintBar::sizeHint() const {
    return {idealWidth(int(hints_.size())), barHeight};
}

// Narrower than the bare row is fine: the bar then shows it anyway.
QSize PalemKeyHintBar::minimumSizeHint() const {
    // A minimum of zero lets a surrounding layout squeeze the bar below its ideal width, which is
    // what makes hints drop out.
    return {0, barHeight};
}

void PalemKeyHintBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit();
}

// The longest prefix that fits; the bare row when none does.
int PalemKeyHintBar::shownCount() const {
    // With padding and spacing of 12, no caption, hints of 80 and 60 and one button of 22, two
    // hints need 24 + 92 + 72 + 12 + 22 = 222 and one needs 150. A bar 200 wide therefore shows
    // one.
    int count = int(hints_.size());
    while (count > 0 && idealWidth(count) > width())
        --count;
    return count;
}

void PalemKeyHintBar::refit() {
    const int count = shownCount();

    const auto centred = [](const QWidget* child) { return (barHeight - child->height()) / 2; };
    // After each child x stands one spacing beyond it, where the next one begins.
    int x = padding;
    if (leadingLabel_) {
        lead_->move(x, centred(lead_));
        x += lead_->width() + spacing;
    }
    // Hints past the count are not moved, only hidden, and x does not advance for them.
    for (int i = 0; i < int(hints_.size()); ++i) {
        PalemKeyHint* hint = hints_[std::size_t(i)];
        const bool shown = i < count;
        if (shown) {
            hint->move(x, centred(hint));
            x += hint->width() + spacing;
        }
        // isHidden tells the hint's own state even while the bar is off screen, when isVisible
        // would be false for every child. Visibility is touched only when it differs.
        if (hint->isHidden() == shown)
            hint->setVisible(shown);
    }
    // At the trailing edge, or right after the gap when the bare row overflows.
    x = std::max(x + spacing, width() - padding - trailingWidth());
    // In the 200 wide bar with one hint of 80, x was 104 after the hint, so the button starts at
    // the larger of 104 + 12 and 200 - 12 - 22, which is 166.
    for (PalemFooterButton* button : buttons_) {
        button->move(x, centred(button));
        x += button->width() + spacing;
    }
}

void PalemKeyHintBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawHairline(painter, *this, Qt::TopEdge);
}

} // namespace palem
