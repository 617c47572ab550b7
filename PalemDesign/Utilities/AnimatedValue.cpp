/*
 * Drives a QVariantAnimation as a single number that rests, glides to a target or jumps to it.
 * Resting means equal start and end values, which yield that number at any progress.
 */
#include "PalemDesign/Utilities/AnimatedValue.h"

#include "PalemDesign/Tokens/PalemMotion.h"

#include <QVariantAnimation>

namespace palem {

void configure(QVariantAnimation& animation, const Animation& motion, double start) {
    animation.setStartValue(start);
    animation.setEndValue(start);
    animation.setDuration(motion.milliseconds());
    animation.setEasingCurve(motion.easingCurve());
    // A value from the start, before the first run.
    animation.setCurrentTime(0);
}

void animateTo(QVariantAnimation& animation, double target) {
    // Read before the start value changes, since setting it recalculates the current value.
    const double from = animation.currentValue().toDouble();
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(target);
    animation.start();
}

void jumpTo(QVariantAnimation& animation, double target) {
    animation.stop();
    animation.setStartValue(target);
    animation.setEndValue(target);
    animation.setCurrentTime(0);
}

} // namespace palem
