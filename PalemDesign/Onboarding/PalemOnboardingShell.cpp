/*
 * Runs a paged flow: it asks a callback for one page at a time, swaps pages with an optional
 * slide, and keeps the bar below in step. Clicks go through move(), which queues applyMove(); that
 * clamps the target and calls showStep(), the one place where the page and step number change.
 * showStep() first calls finishTransition(), so at most two pages exist: content_, and leaving_
 * while a slide runs. The animation switch is a dynamic property on the shell, which descendants
 * find by walking up their parents. The step dots run their own spring, started by setCurrent().
 */
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"

#include "PalemDesign/Components/ProminentButton.h"
#include "PalemDesign/Environment/LegibleContrast.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Utilities/Hairline.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace palem {

namespace {

// Set on the shell and looked up by isAnimated(), so a page needs no pointer to its shell.
const char* const animatedProperty = "palemOnboardingAnimated";

// "Back": text only, in the secondary text colour, resolved when drawn.
class PlainButton final : public QPushButton {
public:
    PlainButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFont(Font::body());
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + Spacing::space8,
                fontMetrics().height() + Spacing::space8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Asked for at each paint, so a change of appearance needs no stored colour to be
        // refreshed.
        QColor colour = secondaryForeground(*this);
        if (isDown())
            colour.setAlphaF(0.6f);
        painter.setPen(colour);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
            // The half-pixel inset centres the 1-pixel pen on the pixel row, so the focus ring
            // stays inside the button.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::small,
                                    Radius::small);
        }
    }
};

// Reuses the opacity effect a slide has already installed, as this runs on each animation tick. An
// effect of another kind is replaced, and Qt deletes the replaced one. A null widget is ignored.
void setOpacity(QWidget* widget, double opacity) {
    if (!widget)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

PalemOnboardingShell::PalemOnboardingShell(int totalSteps, std::function<void()> onComplete,
                                           Content content, QWidget* parent)
    : QWidget(parent), totalSteps_(std::max(totalSteps, 1)), onComplete_(std::move(onComplete)),
      makeContent_(std::move(content)) {
    setFixedSize(shellWidth, shellHeight);
    // Set before the first page is built, so a lookup from inside that page already finds it.
    setProperty(animatedProperty, true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stage_ = new QWidget(this);
    stack->addWidget(stage_, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(Spacing::space24, Spacing::space16, Spacing::space24, Spacing::space16);
    back_ = new PlainButton(QStringLiteral("Back"), this);
    primary_ = new palem::ProminentButton(QStringLiteral("Continue"), this);
    dots_ = new PalemOnboardingStepDots(totalSteps_, this);
    bar->addWidget(back_);
    bar->addStretch(1);
    bar->addWidget(dots_);
    bar->addStretch(1);
    bar->addWidget(primary_);
    stack->addLayout(bar);

    connect(back_, &QPushButton::clicked, this, [this] { move(PalemOnboardingDirection::back); });
    // Steps count from 0: with three steps, clicks on 0 and 1 move forward and a click on 2
    // completes.
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (currentStep_ < totalSteps_ - 1)
            move(PalemOnboardingDirection::forward);
        else
            complete();
    });
    showStep(0, false);
}

PalemOnboardingShell::~PalemOnboardingShell() {
    // The steps go before the shell's own state, which their teardown may still read.
    slide_.reset();
    // The QPointers are null for pages already destroyed elsewhere, and deleting null does
    // nothing.
    delete leaving_.data();
    delete content_.data();
}

void PalemOnboardingShell::setAnimated(bool animated) {
    setProperty(animatedProperty, animated);
    // Turning motion off also ends a slide that is under way, leaving the new page in place.
    if (!animated)
        finishTransition();
}

bool PalemOnboardingShell::isAnimated(const QWidget& widget) {
    // The search starts at the widget itself and the nearest ancestor carrying the property
    // decides.
    for (const QWidget* at = &widget; at; at = at->parentWidget()) {
        const QVariant value = at->property(animatedProperty);
        if (value.isValid())
            return value.toBool();
    }
    return true;
}

bool PalemOnboardingShell::isTransitioning() const {
    return slide_ && slide_->state() == QAbstractAnimation::Running;
}

void PalemOnboardingShell::move(PalemOnboardingDirection direction) {
    // The direction changes at once, while the step waits for the event loop. The delay lets a
    // button inside a page call move(): its click handler has returned before the page can be
    // deleted. The shell is the context object, so a queued move is dropped if the shell goes
    // first.
    direction_ = direction;
    QMetaObject::invokeMethod(
        this, [this, direction] { applyMove(direction); }, Qt::QueuedConnection);
}

// Each queued move reads the step as it is when it runs, so queued moves add up.
void PalemOnboardingShell::applyMove(PalemOnboardingDirection direction) {
    // Going back from step 0 aims at -1, is clamped to 0 and changes nothing. Two forward moves
    // queued at step 0 of three end on step 2.
    const int target = currentStep_ + (direction == PalemOnboardingDirection::forward ? 1 : -1);
    const int step = std::clamp(target, 0, totalSteps_ - 1);
    if (step == currentStep_)
        return;
    showStep(step, isAnimated(*this));
}

void PalemOnboardingShell::showStep(int step, bool slide) {
    // Settles an unfinished slide first, which frees leaving_. If step 2 is asked for while 0
    // slides out and 1 slides in, page 0 is deleted and page 1 snaps into place, then becomes the
    // leaving page.
    finishTransition();
    // Set before the builder runs, so a builder that reads currentStep() gets the new step.
    currentStep_ = step;
    leaving_ = content_;
    content_ = makeContent_ ? makeContent_(step) : nullptr;
    // A missing builder or a null page becomes an empty widget, so the code below has a page to
    // place and slide.
    if (!content_)
        content_ = new QWidget;
    // Reparenting hands the page to the stage and hides it, which is why both paths below call
    // show().
    content_->setParent(stage_);
    content_->setGeometry(stage_->rect());
    refreshBar();
    // Listeners run when the step, page and bar are new, but before the page is shown or a slide
    // starts.
    emit stepChanged(step);

    if (!slide || !leaving_) {
        delete leaving_.data();
        content_->show();
        return;
    }
    // Forward: the new step comes in from the trailing edge and the old one leaves towards the
    // leading edge; back: the other way round. Both fade as they go.
    const int sign = direction_ == PalemOnboardingDirection::forward ? 1 : -1;
    // The stage has no side margins, so this is 540. Halfway through a forward slide the new page
    // is at 270 and the old one at -270; going back, the signs swap.
    const int width = stage_->width();
    content_->move(sign * width, 0);
    // Transparent before show(), so the page cannot flash at full strength ahead of the first
    // tick.
    setOpacity(content_, 0);
    content_->show();
    const auto& motion = Animation::springGentle();
    slide_ = std::make_unique<QVariantAnimation>();
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    slide_->setDuration(motion.milliseconds());
    connect(slide_.get(), &QVariantAnimation::valueChanged, this,
            [this, sign, width](const QVariant& value) {
                const double progress = value.toDouble();
                // Either page may be destroyed by other code during the slide, which turns its
                // QPointer null.
                if (leaving_) {
                    leaving_->move(int(-sign * width * progress), 0);
                    // Opacity is clamped but position is not, so an easing curve that passes 1 can
                    // carry the pages beyond their targets without an invalid opacity.
                    setOpacity(leaving_, std::clamp(1 - progress, 0.0, 1.0));
                }
                if (content_) {
                    content_->move(int(sign * width * (1 - progress)), 0);
                    setOpacity(content_, std::clamp(progress, 0.0, 1.0));
                }
            });
    connect(slide_.get(), &QVariantAnimation::finished, this, [this] { finishTransition(); });
    slide_->setEasingCurve(motion.easingCurve());
    slide_->start();
}

// Brings the stage to its resting state from wherever it is, and can be called with no slide
// running.
void PalemOnboardingShell::finishTransition() {
    if (slide_) {
        // Emptying slide_ before stopping makes isTransitioning() false already, and a nested call
        // finds no animation to stop.
        auto ending = std::move(slide_);
        ending->stop();
    }
    delete leaving_.data();
    if (content_) {
        content_->move(0, 0);
        // Drops the opacity effect, so a settled page is painted directly again.
        content_->setGraphicsEffect(nullptr);
    }
}

void PalemOnboardingShell::refreshBar() {
    // At step 0 the place of "Back" stays empty.
    back_->setVisible(currentStep_ >= 1);
    // A flow of one step is on its last step from the start and shows "Get Started" at once.
    const bool isLast = currentStep_ == totalSteps_ - 1;
    primary_->setText(isLast ? QStringLiteral("Get Started") : QStringLiteral("Continue"));
    // The two captions differ in width, so the layout has to ask for the size again.
    primary_->updateGeometry();
    dots_->setCurrent(currentStep_);
    // Keeps focus off the page that is about to leave and off "Back" when it has just been hidden.
    primary_->setFocus(Qt::OtherFocusReason);
}

// The handler runs first; then only the shell's own window closes, and only if it is still
// shown: the handler may have closed it already and brought another window to the front.
void PalemOnboardingShell::complete() {
    // Both pointers are taken before the handler runs, since it may delete the shell or its
    // window; afterwards they read null instead of dangling.
    QPointer<PalemOnboardingShell> self(this);
    QPointer<QWidget> own(window());
    if (onComplete_)
        onComplete_();
    if (self && own && own->isVisible())
        own->close();
}

void PalemOnboardingShell::keyPressEvent(QKeyEvent* event) {
    // Return continues, as the bar's prominent button promises.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Takes the same path as a mouse click, including the choice between moving on and
        // completing.
        primary_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PalemOnboardingShell::paintEvent(QPaintEvent*) {
    // The divider over the bar, along the stage's lower edge.
    QPainter painter(this);
    // The hairline is asked for in terms of the stage, so the painter's origin moves to the
    // stage's corner.
    painter.translate(stage_->pos());
    drawHairline(painter, *stage_, Qt::BottomEdge);
}

void PalemOnboardingShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first page is built before the layout has sized the stage and gets its real size here.
    // During a slide the animation owns the position, so the geometry is left alone.
    if (content_ && !isTransitioning())
        content_->setGeometry(stage_->rect());
}

PalemOnboardingStepDots::PalemOnboardingStepDots(int count, QWidget* parent)
    : QWidget(parent), count_(std::max(count, 0)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PalemOnboardingStepDots::~PalemOnboardingStepDots() = default;

void PalemOnboardingStepDots::setCurrent(int current) {
    // Setting the same step again neither restarts the spring nor forgets the previous dot.
    if (current_ == current)
        return;
    previous_ = current_;
    current_ = current;
    // Settled unless motion is on, in which case it is reset to 0 just before the spring starts.
    progress_ = 1;
    if (PalemOnboardingShell::isAnimated(*this)) {
        const auto& motion = Animation::springSnappy();
        // Replacing the pointer destroys a spring still running, along with its callbacks. Just
        // two dots are tracked: on a quick 0, 1, 2, dot 0 drops to its resting look as soon as 2
        // is set.
        spring_ = std::make_unique<QVariantAnimation>();
        spring_->setStartValue(0.0);
        spring_->setEndValue(1.0);
        spring_->setDuration(motion.milliseconds());
        connect(spring_.get(), &QVariantAnimation::valueChanged, this,
                [this, &motion](const QVariant& value) {
                    progress_ = motion.progress(value.toDouble());
                    update();
                });
        connect(spring_.get(), &QVariantAnimation::finished, this, [this] {
            progress_ = 1;
            update();
        });
        progress_ = 0;
        spring_->start();
    }
    update();
}

QSize PalemOnboardingStepDots::sizeHint() const {
    // Gaps lie between dots, so three dots take 24 pixels plus two gaps; the max keeps a count of
    // 0 from giving a negative gap.
    const int width = count_ * dotSize + std::max(count_ - 1, 0) * Spacing::space8;
    // Room for the current dot's larger size.
    return {width + Spacing::space2, dotSize + Spacing::space2};
}

void PalemOnboardingStepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double centreY = height() / 2.0;
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor rest = Color::surfaceTertiary().resolved(*this);
    for (int index = 0; index < count_; ++index) {
        // How far the dot is towards the current look: 1 for the current one once settled.
        double emphasis = 0;
        if (index == current_)
            emphasis = progress_;
        else if (index == previous_)
            emphasis = 1 - progress_;
        // The leading 1 leaves room for the enlarged dot: the first centre is at 5, and a radius
        // of 4.8 starts at 0.2 instead of being cut off.
        const double centreX = 1 + index * (dotSize + Spacing::space8) + dotSize / 2.0;
        // A resting dot has radius 4, a settled current one 4.8. The emphasis is used unclamped,
        // so a spring overshoot shows in the size.
        const double radius = dotSize / 2.0 * (1 + (currentScale - 1) * emphasis);
        // Colour channels must stay between 0 and 1, so the blend uses a clamped copy.
        const double mix = std::clamp(emphasis, 0.0, 1.0);
        painter.setBrush(
            QColor::fromRgbF(float(rest.redF() + (accent.redF() - rest.redF()) * mix),
                             float(rest.greenF() + (accent.greenF() - rest.greenF()) * mix),
                             float(rest.blueF() + (accent.blueF() - rest.blueF()) * mix),
                             float(rest.alphaF() + (accent.alphaF() - rest.alphaF()) * mix)));
        painter.drawEllipse(QPointF(centreX, centreY), radius, radius);
    }
}

} // namespace palem
