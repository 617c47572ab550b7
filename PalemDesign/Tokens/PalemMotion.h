#pragma once

#include <QEasingCurve>

namespace palem {

// One animation of the library: a damped spring or a timed ease.
struct Animation {
    enum class Curve { spring, easeOut, easeInOut };

    Curve curve;
    // Springs: the period of the undamped oscillation and how strongly it is damped.
    double response = 0;
    double dampingFraction = 0;
    double blendDuration = 0;
    // Eases: their length.
    double duration = 0;

    // How long a Qt animation runs: an ease's duration, a spring's time to settle.
    int milliseconds() const;
    // The animated value (0 to 1, a spring overshooting) at a time from 0 to 1 of that length.
    double progress(double time) const;
    QEasingCurve easingCurve() const;

    static const Animation& springSnappy();
    static const Animation& springGentle();
    static const Animation& springBouncy();
    static const Animation& fadeQuick();
    static const Animation& fadeSmooth();
};

// How a view enters and leaves; removal mirrors insertion unless the transition says otherwise.
struct Transition {
    enum class Edge { none, bottom };
    struct Effect {
        // The scale the view grows from (insertion) or shrinks to (removal), about its centre.
        double scale = 1;
        bool opacity = false;
        // The edge the view moves in from (insertion) or out towards (removal).
        Edge move = Edge::none;
        friend bool operator==(const Effect&, const Effect&) = default;
    };

    Effect insertion;
    Effect removal;

    static Transition palemScale();
    static Transition palemFade();
    static Transition palemSlideUp();
};

} // namespace palem
