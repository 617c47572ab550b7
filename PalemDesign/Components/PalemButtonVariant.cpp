/*
 * Maps each button variant to its fill and text colours. The result holds references, so a colour
 * has to outlive it; white is therefore a function-local static and not a temporary.
 */
#include "PalemDesign/Components/PalemButtonVariant.h"

#include "PalemDesign/Tokens/PalemColor.h"

namespace palem {
namespace {

const DynamicColor& white() {
    static const DynamicColor color = DynamicColor::fixed(Qt::white);
    return color;
}

} // namespace

PalemButtonColors colorsFor(PalemButtonVariant variant) {
    switch (variant) {
    case PalemButtonVariant::secondary:
        return {Color::surfaceSecondary(), Color::text()};
    case PalemButtonVariant::destructive:
        return {Color::danger(), white()};
    case PalemButtonVariant::primary:
        break;
    }
    // Also serves a value outside the enumerators.
    return {Color::accent(), white()};
}

} // namespace palem
