/*
 * Paints one symbol as a button that can fade and scale as it comes and goes. setPresent drives
 * presence_ towards 1 or 0, each step asks for a repaint, and paintEvent turns the current value
 * into opacity and scale. A button leaving with a transition stays visible until the animation
 * finishes. makeClearButton ties such a button to a line edit's text.
 */
#include "PalemDesign/Components/PalemSymbolButton.h"

#include "PalemDesign/Tokens/DynamicColor.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QLineEdit>
#include <QPainter>

namespace palem {

PalemSymbolButton::PalemSymbolButton(std::string symbol, int symbolSize, int side,
                                     const DynamicColor& color, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), symbolSize_(symbolSize), side_(side),
      color_(color) {
    setFixedSize(side_, side_);
    setFocusPolicy(Qt::NoFocus);
    presence_.setStartValue(1.0);
    presence_.setEndValue(1.0);
    connect(&presence_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&presence_, &QVariantAnimation::finished, this, [this] {
        // An entrance finishes here too, so the flag decides whether to hide.
        if (!present_)
            hide();
    });
}

void PalemSymbolButton::setTransition(Transition::Effect effect, const Animation& motion) {
    effect_ = effect;
    motion_ = &motion;
    // Duration and curve are taken over here; afterwards motion_ just tells setPresent that there
    // is a transition to play.
    presence_.setDuration(motion.milliseconds());
    presence_.setEasingCurve(motion.easingCurve());
}

void PalemSymbolButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void PalemSymbolButton::setPresent(bool present) {
    if (present == present_)
        return;
    present_ = present;
    const double target = present ? 1 : 0;
    // Nothing to watch before the window is up: it starts as it will be.
    if (motion_ == nullptr || !window()->isVisible()) {
        presence_.stop();
        presence_.setStartValue(target);
        presence_.setEndValue(target);
        setVisible(present);
        return;
    }
    // Read before the ends change, so a reversal goes on from where the button stands: caught
    // leaving at 0.4, it runs from 0.4 back to 1 without a jump.
    const double from = presence_.currentValue().toDouble();
    presence_.stop();
    presence_.setStartValue(from);
    presence_.setEndValue(target);
    if (present)
        show();
    presence_.start();
}

void PalemSymbolButton::paintEvent(QPaintEvent*) {
    const double presence = this->presence();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_ * (effect_.opacity ? presence : 1.0));
    const QRectF bounds(rect());
    // With an effect scale of 0.8, a presence of 0.5 gives 0.8 + 0.2 × 0.5 = 0.9; full presence
    // always gives 1.
    const double scale = effect_.scale + (1 - effect_.scale) * presence;
    // Puts the origin at the centre so that the symbol grows and shrinks about its middle.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    const QRectF square(-symbolSize_ / 2.0, -symbolSize_ / 2.0, symbolSize_, symbolSize_);
    SystemSymbol::draw(painter, square, symbol_, color_.resolved(*this));
}

void makeClearButton(PalemSymbolButton& button, QLineEdit& field, std::function<void()> cleared) {
    button.setAccessibleName(QObject::tr("Clear"));
    button.setPresent(!field.text().isEmpty());
    // In both connections one object is the sender and the other the context, so Qt drops them
    // when either is destroyed and the captured references are not used after that.
    QObject::connect(&field, &QLineEdit::textChanged, &button,
                     [&button](const QString& text) { button.setPresent(!text.isEmpty()); });
    QObject::connect(&button, &QAbstractButton::clicked, &field,
                     [&field, cleared = std::move(cleared)] {
                         field.clear();
                         if (cleared)
                             cleared();
                     });
}

} // namespace palem
