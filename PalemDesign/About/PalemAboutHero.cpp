#include "PalemDesign/About/PalemAboutHero.h"

#include "PalemDesign/About/PalemMaker.h"
#include "PalemDesign/Components/PalemLink.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/DynamicColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace palem {

namespace {

// The header's own measures, off the spacing scale.
constexpr int iconSide = 72;
constexpr int taglineWidth = 300;
constexpr int dividerWidth = 200;
constexpr double makerTracking = -0.5;
// White at these strengths: secondary lines, the tagline and the divider.
constexpr double secondaryOpacity = 0.85;
constexpr double taglineOpacity = 0.9;
constexpr double dividerOpacity = 0.2;
// How far the axis ends drift along the top and bottom edges at phase 1.
constexpr double startDrift = 0.3;
constexpr double endDrift = 0.2;

const DynamicColor& white() {
    static const DynamicColor color = DynamicColor::fixed(Qt::white);
    return color;
}

PanelLabel* whiteLabel(const QString& text, const QFont& font, double opacity, QWidget* parent) {
    auto* label = new PanelLabel(text, font, parent);
    label->setColor(&white());
    label->setOpacity(opacity);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QVBoxLayout* centredStack(int spacing) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(spacing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setAlignment(Qt::AlignHCenter);
    return stack;
}

QFont makerNameFont() {
    QFont font = Font::displayLarge();
    font.setLetterSpacing(QFont::AbsoluteSpacing, makerTracking);
    return font;
}

QFont mottoFont() {
    QFont font = Font::callout();
    font.setItalic(true);
    return font;
}

} // namespace

PalemAboutHero::PalemAboutHero(const QString& appName, const QString& versionLine,
                               const QString& tagline, std::vector<QColor> gradientColors,
                               QWidget* icon, PalemAboutHeroMotion motion, QWidget* parent)
    : QWidget(parent), gradientColors_(std::move(gradientColors)),
      reduceMotion_(std::move(motion.reduceMotion)),
      sweep_(sweepSeconds, *this, std::move(motion.clock)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The gradient covers every pixel, so a frame repaints the hero and nothing behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, !gradientColors_.empty());
    auto* stack = centredStack(Spacing::space16);
    stack->setContentsMargins(Spacing::space20, Spacing::space16, Spacing::space20,
                              Spacing::space16);
    setLayout(stack);

    icon->setParent(this);
    icon->setFixedSize(iconSide, iconSide);
    stack->addWidget(icon, 0, Qt::AlignHCenter);

    auto* titles = centredStack(Spacing::space4);
    titles->addWidget(whiteLabel(appName, Font::display(), 1, this));
    auto* version = whiteLabel(versionLine, Font::caption(), secondaryOpacity, this);
    version->setObjectName(QStringLiteral("about-version"));
    titles->addWidget(version);
    stack->addLayout(titles);

    auto* line = whiteLabel(tagline, Font::caption(), taglineOpacity, this);
    line->setWordWrap(true);
    line->setFixedWidth(taglineWidth);
    tagline_ = line;
    stack->addWidget(line, 0, Qt::AlignHCenter);

    auto* divider = new QFrame(this);
    divider->setFixedSize(dividerWidth, 1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    QColor dividerColor(Qt::white);
    dividerColor.setAlphaF(static_cast<float>(dividerOpacity));
    dividerPalette.setColor(QPalette::Window, dividerColor);
    divider->setPalette(dividerPalette);
    stack->addWidget(divider, 0, Qt::AlignHCenter);

    stack->addWidget(makeMakerBlock(), 0, Qt::AlignHCenter);
    setMinimumWidth(iconSide + Spacing::space20 * 2);
}

PalemAboutHero::~PalemAboutHero() = default;

QWidget* PalemAboutHero::makeMakerBlock() {
    auto* block = new QWidget(this);
    auto* stack = centredStack(Spacing::space4);
    block->setLayout(stack);
    stack->addWidget(whiteLabel(QCoreApplication::translate("PalemAboutHero", "Crafted by"),
                                Font::caption(), secondaryOpacity, block));
    stack->addWidget(whiteLabel(PalemMaker::name(), makerNameFont(), 1, block));
    stack->addWidget(whiteLabel(PalemMaker::motto(), mottoFont(), secondaryOpacity, block));
    const QUrl& page = PalemMaker::webPage();
    if (page.isValid() && !page.isRelative()) {
        makerLink_ =
            new PalemLink(PalemMaker::capitalisedHost(), page, Font::caption(), white(), block);
        connect(makerLink_, &PalemLink::activated, this, &PalemAboutHero::linkActivated);
        stack->addWidget(makerLink_, 0, Qt::AlignHCenter);
    }
    return block;
}

QPointF PalemAboutHero::gradientStart() const {
    return {startDrift * sweep_.phase(), 0};
}

QPointF PalemAboutHero::gradientEnd() const {
    return {1 - endDrift * sweep_.phase(), 1};
}

void PalemAboutHero::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PalemGradientSweep::paint(painter, rect(), gradientColors_, gradientStart(), gradientEnd());
}

// Registering the faces is done once per process; Reduce Motion is read at this moment only.
void PalemAboutHero::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    PalemFont::registerAll();
    if (reduceMotion_ && reduceMotion_())
        sweep_.rest();
    else
        sweep_.start();
}

// A fixed width wraps the tagline where it is drawn (a wrapping label's own height answers for
// the wrong width in a box); a narrow hero narrows it. The hero's own least width is the icon's,
// so that the tagline does not hold it wide.
void PalemAboutHero::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    tagline_->setFixedWidth(std::clamp(room, 0, taglineWidth));
}

void PalemAboutHero::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sweep_.stop();
}

} // namespace palem
