/*
 * Maps a status tone to its default symbol name and its text colour. Neutral breaks out to the
 * final return, so a value outside the enum also ends up as a neutral status.
 */
#include "PalemDesign/Components/PalemStatusTone.h"

#include "PalemDesign/Tokens/PalemColor.h"

namespace palem::PalemStatusTones {

std::string_view defaultSystemImage(PalemStatusTone tone) {
    switch (tone) {
    case PalemStatusTone::success:
        return "checkmark.circle";
    case PalemStatusTone::warning:
        return "exclamationmark.triangle";
    case PalemStatusTone::danger:
        return "xmark.octagon";
    case PalemStatusTone::neutral:
        break;
    }
    return "circle";
}

// Returns a reference because PalemStatusLabel passes the colour's address to its children.
const DynamicColor& color(PalemStatusTone tone) {
    switch (tone) {
    case PalemStatusTone::success:
        return Color::successText();
    case PalemStatusTone::warning:
        return Color::warningText();
    case PalemStatusTone::danger:
        return Color::dangerText();
    case PalemStatusTone::neutral:
        break;
    }
    return Color::textSubdued();
}

} // namespace palem::PalemStatusTones
