/*
 * Names the button variants and pairs the fill and text colours looked up for one.
 */
#pragma once

namespace palem {

class DynamicColor;

// A PalemButton's colours.
enum class PalemButtonVariant { primary, secondary, destructive };

struct PalemButtonColors {
    const DynamicColor& fill;
    const DynamicColor& text;
};

PalemButtonColors colorsFor(PalemButtonVariant variant);

} // namespace palem
