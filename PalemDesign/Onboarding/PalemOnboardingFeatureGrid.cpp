/*
 * Lays out feature cards in two columns under a heading, inside a vertical scroll area. Each card
 * computes its own height from its wrapped title and its limited subtitle lines, and paints itself
 * from the same helpers, so measuring and drawing agree. On first show a card starts a delayed
 * animation that drives progress_, which paintEvent turns into opacity and vertical offset.
 */
#include "PalemDesign/Onboarding/PalemOnboardingFeatureGrid.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "PalemDesign/Utilities/VerticalScroll.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace palem {

namespace {

// The gaps of the grid, off the spacing scale where they say so.
constexpr int columnGap = Spacing::space16;
constexpr int rowGap = Spacing::space12;
constexpr int headingGap = Spacing::space20;
constexpr int cardMinimumWidth = 10;

// Measures in a very tall rectangle so that height does not limit the wrapping. The width is held
// to at least 1 because a narrow card can leave zero or less after its margins.
int wrappedHeight(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::AlignHCenter | Qt::TextWordWrap,
                      text)
        .height();
}

} // namespace

PalemOnboardingFeatureCard::PalemOnboardingFeatureCard(PalemOnboardingFeature feature, int index,
                                                       QWidget* parent)
    : QWidget(parent), feature_(std::move(feature)), index_(index) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(feature_.title);
    setAccessibleDescription(feature_.subtitle);
}

PalemOnboardingFeatureCard::~PalemOnboardingFeatureCard() = default;

int PalemOnboardingFeatureCard::titleHeight(int textWidth) const {
    return wrappedHeight(Font::bodySemibold(), feature_.title, textWidth);
}

// Breaks the subtitle with QTextLayout, and both heightForWidth and paintEvent use the result.
// With a limit of 2, the first line is kept as laid out; at the second, lines.size() is 1, so it
// takes all the remaining text, elided to the width, and the loop ends.
QStringList PalemOnboardingFeatureCard::subtitleLines(int width) const {
    QStringList lines;
    const QFont& font = Font::caption();
    QTextLayout layout(feature_.subtitle, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(width, 1));
        if (lines.size() == subtitleLineLimit - 1) {
            // The last line allowed takes the rest, elided.
            const QString rest = feature_.subtitle.mid(line.textStart());
            // Whitespace is folded first because the rest may hold line breaks, and it is drawn as
            // a single line.
            lines << QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        lines << feature_.subtitle.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Adds up the same parts, in the same order, as paintEvent steps through with y. A change to a gap
// in one must be made in the other, or the text would run past the card or leave a hole.
int PalemOnboardingFeatureCard::heightForWidth(int width) const {
    const int textWidth = width - 2 * Spacing::space8;
    const int subtitle =
        int(subtitleLines(textWidth).size()) * QFontMetrics(Font::caption()).lineSpacing();
    return Spacing::space12 + symbolSize + Spacing::space8 + titleHeight(textWidth) +
           Spacing::space8 + subtitle + Spacing::space12;
}

QSize PalemOnboardingFeatureCard::sizeHint() const {
    constexpr int typicalWidth = 230;
    return {typicalWidth, heightForWidth(typicalWidth)};
}

// The height at a typical width: the layout asks heightForWidth for the real one, and a height
// for a sliver of a card would make the grid scroll for nothing.
QSize PalemOnboardingFeatureCard::minimumSizeHint() const {
    return {cardMinimumWidth, sizeHint().height()};
}

void PalemOnboardingFeatureCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is set on the first show whether or not the entry is animated, so hiding and
    // showing the card again does not restart it.
    if (std::exchange(entered_, true))
        return;
    if (!PalemOnboardingShell::isAnimated(*this)) {
        // progress_ starts at 0, which paints nothing visible, so without animation it must jump
        // to 1 here.
        progress_ = 1;
        return;
    }
    entry_ = std::make_unique<QVariantAnimation>();
    entry_->setStartValue(0.0);
    entry_->setEndValue(1.0);
    entry_->setDuration(entryMilliseconds);
    entry_->setEasingCurve(QEasingCurve::OutCubic);
    connect(entry_.get(), &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
    // The animation is the timer's context object, so destroying the card cancels a pending start
    // and the captured pointer is not used after its release. Card 3 starts after 3 x 80 = 240 ms
    // and, running for 350 ms, ends at 590 ms.
    QTimer::singleShot(index_ * staggerMilliseconds, entry_.get(),
                       [animation = entry_.get()] { animation->start(); });
}

void PalemOnboardingFeatureCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(progress_);
    // The offset shrinks as the card fades in: at progress 0.5 everything is drawn 5 px low, at 1
    // in its place. Only the painting moves; the widget's geometry stays, so the layout is not
    // disturbed.
    painter.translate(0, entryRise * (1 - progress_));

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Radius::medium, Radius::medium);
    painter.fillPath(shape, Color::surfaceSecondary().resolved(*this));

    const int textWidth = width() - 2 * Spacing::space8;
    int y = Spacing::space12;
    SystemSymbol::draw(painter, QRectF(0, y, width(), symbolSize), feature_.icon,
                       palette().color(QPalette::Highlight));
    y += symbolSize + Spacing::space8;

    painter.setPen(Color::text().resolved(*this));
    painter.setFont(Font::bodySemibold());
    const int title = titleHeight(textWidth);
    painter.drawText(QRect(Spacing::space8, y, textWidth, title),
                     Qt::AlignHCenter | Qt::TextWordWrap, feature_.title);
    y += title + Spacing::space8;

    painter.setPen(Color::textSecondary().resolved(*this));
    painter.setFont(Font::caption());
    const int lineSpacing = QFontMetrics(Font::caption()).lineSpacing();
    for (const QString& line : subtitleLines(textWidth)) {
        painter.drawText(QRect(Spacing::space8, y, textWidth, lineSpacing),
                         Qt::AlignHCenter | Qt::TextSingleLine, line);
        y += lineSpacing;
    }
}

PalemOnboardingFeatureGrid::PalemOnboardingFeatureGrid(QString heading,
                                                       std::vector<PalemOnboardingFeature> features,
                                                       QWidget* parent)
    : QWidget(parent) {
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, Spacing::space24, 0, Spacing::space16);
    stack->setSpacing(headingGap);
    auto* title = new palem::PanelLabel(heading, Font::title(), body);
    title->setColor(&Color::text());
    title->setAlignment(Qt::AlignCenter);
    stack->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(Spacing::space24, 0, Spacing::space24, 0);
    grid->setHorizontalSpacing(columnGap);
    grid->setVerticalSpacing(rowGap);
    // Equal stretch makes the columns share spare width evenly, whatever their cards contain.
    for (int column = 0; column < columnCount; ++column)
        grid->setColumnStretch(column, 1);
    int index = 0;
    for (auto& feature : features) {
        auto* card = new PalemOnboardingFeatureCard(std::move(feature), index, body);
        // Cards fill the grid row by row: index 3 gives row 3 / 2 = 1 and column 3 % 2 = 1. Top
        // alignment lets a short card keep its own height beside a taller one.
        grid->addWidget(card, index / columnCount, index % columnCount, Qt::AlignTop);
        // These pointers are for access only; the cards are owned through their Qt parent, body.
        cards_.push_back(card);
        ++index;
    }
    stack->addLayout(grid);
    // The stretch takes up spare height below the grid, so a few cards stay under the heading
    // instead of spreading apart.
    stack->addStretch(1);
    fillWithVerticalScroll(*this, body);
}

} // namespace palem
