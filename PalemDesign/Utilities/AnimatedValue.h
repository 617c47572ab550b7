#pragma once

class QVariantAnimation;

namespace palem {

struct Animation;

// Readies an animation of one number for the library's motion, resting at `start`.
void configure(QVariantAnimation& animation, const Animation& motion, double start);
// Animates from wherever the value is now, so a quick change back does not jump.
void animateTo(QVariantAnimation& animation, double target);
// Puts the value at the target at once, as for a view out of sight.
void jumpTo(QVariantAnimation& animation, double target);

} // namespace palem
