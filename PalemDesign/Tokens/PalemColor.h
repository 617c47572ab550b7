#pragma once

#include "PalemDesign/Tokens/DynamicColor.h"

namespace palem {

// The semantic palette every view draws with. Each member is made once, on first use.
struct Color {
    // Base colours.
    static const DynamicColor& text();
    static const DynamicColor& textSecondary();
    // The window background of the palette.
    static const DynamicColor& surface();
    static const DynamicColor& surfaceSecondary();
    static const DynamicColor& surfaceTertiary();
    static const DynamicColor& separator();
    static const DynamicColor& border();
    static const DynamicColor& success();
    static const DynamicColor& warning();
    static const DynamicColor& danger();
    // The palette's accent (its highlight) and the background of a control such as a field.
    static const DynamicColor& accent();
    static const DynamicColor& controlBackground();

    // Text-safe companions: darker in light, lighter in dark.
    static const DynamicColor& textSubdued();
    static const DynamicColor& successText();
    static const DynamicColor& warningText();
    static const DynamicColor& dangerText();
    static const DynamicColor& dangerBackground();

    // A banner's tints, the same in light and dark.
    static const DynamicColor& bannerWarningBackground();
    static const DynamicColor& bannerDangerBackground();
};

} // namespace palem
