/*
 * Paints a symbol that springs up to full size, and builds the title block that fades in beside
 * it. Both entries hang on the first show event, because by then the widget sits in its parent
 * chain and PalemOnboardingShell::isAnimated() can find the shell's setting. The symbol's
 * animation writes scale_ and asks for a repaint, and paintEvent() applies that scale about the
 * centre. The title block works through an opacity effect on the whole widget, so its labels take
 * no part in the fade.
 */
#include "PalemDesign/Onboarding/PalemOnboardingHeroSymbol.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"
#include "PalemDesign/Tokens/DynamicColor.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace palem {

namespace {

constexpr int titleDelayMilliseconds = 300;
constexpr int titleFadeMilliseconds = 400;

void fadeIn(QWidget& block);

// Starts its fade the first time it is shown, when it knows whether motion is on.
class FadingBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The flag flips before motion is asked about, so a block first shown with motion off
        // stays opaque on later shows too.
        if (!std::exchange(shown_, true) && PalemOnboardingShell::isAnimated(*this))
            fadeIn(*this);
    }

private:
    bool shown_ = false;
};

} // namespace

// The colour is kept as a pointer, so the DynamicColor must outlive the symbol; the name and
// gradient are moved in.
PalemOnboardingHeroSymbol::PalemOnboardingHeroSymbol(std::string name, int size,
                                                     const DynamicColor* color,
                                                     std::vector<QColor> gradient, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(color),
      gradient_(std::move(gradient)) {
    setFixedSize(size_, size_);
    setAccessibleName(QString());
}

PalemOnboardingHeroSymbol::~PalemOnboardingHeroSymbol() = default;

void PalemOnboardingHeroSymbol::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing again does not replay the entry.
    if (std::exchange(entered_, true))
        return;
    if (!PalemOnboardingShell::isAnimated(*this)) {
        // scale_ starts at startScale, so without an animation it has to be set to full size here.
        scale_ = 1;
        return;
    }
    const auto& motion = Animation::springBouncy();
    entry_ = std::make_unique<QVariantAnimation>();
    entry_->setStartValue(0.0);
    entry_->setEndValue(1.0);
    entry_->setDuration(motion.milliseconds());
    // Maps spring progress onto the range from startScale up: progress 0 gives 0.5, 0.5 gives 0.75
    // and an overshoot of 1.1 gives 1.05.
    connect(entry_.get(), &QVariantAnimation::valueChanged, this,
            [this, &motion](const QVariant& v) {
                // The spring overshoots full size before it settles.
                scale_ = startScale + (1 - startScale) * motion.progress(v.toDouble());
                update();
            });
    // Pins the scale to exactly 1, whatever the last progress value gave.
    connect(entry_.get(), &QVariantAnimation::finished, this, [this] {
        scale_ = 1;
        update();
    });
    entry_->start();
}

void PalemOnboardingHeroSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin, scaling and moving back keeps the centre fixed: at scale
    // 0.5 a 64-pixel symbol covers 16 to 48 on both axes.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    const QRectF square(0, 0, size_, size_);
    // A gradient wins over the colour. The colour is resolved at each paint, so a repaint picks up
    // a changed appearance.
    if (gradient_.empty()) {
        const QColor colour =
            color_ ? color_->resolved(*this) : palette().color(QPalette::Highlight);
        SystemSymbol::draw(painter, square, name_, colour);
        return;
    }
    // The glyph as a mask over the gradient.
    QImage mask(size_ * 2, size_ * 2, QImage::Format_ARGB32_Premultiplied);
    // With twice the pixels and a ratio of 2, the mask is still addressed in the widget's logical
    // units: size 64 gives 128 pixels under a 64-unit square.
    mask.setDevicePixelRatio(2);
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the mask is drawn as an image.
        QPainter glyph(&mask);
        glyph.setRenderHint(QPainter::Antialiasing);
        SystemSymbol::draw(glyph, square, name_, Qt::black);
        // SourceIn keeps the fill where the glyph has coverage and takes over its alpha, so the
        // black above never shows.
        glyph.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient fill(square.topLeft(), square.bottomLeft());
        const auto stops = gradient_.size();
        // Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour would divide by
        // zero, so it is placed at both ends instead.
        for (std::size_t i = 0; i < stops; ++i)
            fill.setColorAt(stops == 1 ? 0.0 : double(i) / double(stops - 1), gradient_[i]);
        if (stops == 1)
            fill.setColorAt(1.0, gradient_.front());
        glyph.fillRect(square, fill);
    }
    painter.drawImage(square, mask);
}

QWidget* makeTitleBlock(const QString& title, const QString& line, QWidget* parent) {
    auto* block = new FadingBlock(parent);
    auto* text = new QVBoxLayout(block);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(Spacing::space8);
    auto* heading = new palem::PanelLabel(title, Font::display(), block);
    heading->setColor(&Color::text());
    heading->setAlignment(Qt::AlignCenter);
    auto* below = new palem::PanelLabel(block);
    below->setFont(Font::body());
    below->setColor(&Color::textSecondary());
    below->setWordWrap(true);
    below->setAlignment(Qt::AlignCenter);
    below->setText(line);
    text->addWidget(heading);
    text->addWidget(below);
    return block;
}

namespace {

void fadeIn(QWidget& block) {
    // Opacity 0 is set at once, which keeps the block invisible through the delay. The animation
    // is a child of the effect, so removing the effect at the end disposes of both.
    auto* effect = new QGraphicsOpacityEffect(&block);
    effect->setOpacity(0);
    block.setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(titleFadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(fade, &QPropertyAnimation::finished, &block,
                     [&block] { block.setGraphicsEffect(nullptr); });
    // The animation is the timer's context object: if the block is destroyed within the delay, the
    // call is dropped. Otherwise the block is opaque about 700 ms after it was shown.
    QTimer::singleShot(titleDelayMilliseconds, fade, [fade] { fade->start(); });
}

} // namespace

} // namespace palem
