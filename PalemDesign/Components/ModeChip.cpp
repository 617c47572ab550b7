/*
 * Turns an order mode into a chip's symbol and text: a rule brings its own text, put on one line,
 * while an arrangement gets a fixed symbol and a translated name. The constructor starts with an
 * empty chip and goes through setMode as well, so symbol and text are replaced together.
 */
#include "PalemDesign/Components/ModeChip.h"

#include "PalemDesign/Utilities/OneLine.h"

#include <QCoreApplication>

namespace palem {
namespace {

// Names are looked up in the SwitcherHeader translation context, so a translation filed under
// another context is not found.
QString chipText(const char* text) {
    return QCoreApplication::translate("SwitcherHeader", text);
}

} // namespace

ModeChip::ModeChip(const ferrow::OrderMode& mode, QWidget* parent) : ChipLabel({}, {}, parent) {
    setMode(mode);
}

void ModeChip::setMode(const ferrow::OrderMode& mode) {
    if (const auto* rule = std::get_if<ferrow::RuleOrder>(&mode)) {
        setContent("list.bullet.indent", oneLine(rule->text));
        return;
    }
    switch (std::get<ferrow::ArrangeMode>(mode)) {
    case ferrow::ArrangeMode::adaptive:
        setContent("sparkles", chipText("Adaptive"));
        break;
    case ferrow::ArrangeMode::recent:
        setContent("clock", chipText("Recent"));
        break;
    case ferrow::ArrangeMode::mostUsed:
        setContent("chart.bar", chipText("Most used"));
        break;
    }
}

} // namespace palem
