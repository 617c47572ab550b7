/*
 * Builds the common skeleton of a settings row. row() makes the horizontal stack, and addAppLines
 * fills it up to the point where the caller adds its own control.
 */
#include "Views/Settings/RulesRowLayout.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferrow {

namespace {

// Between the line and its caption, off the scale.
constexpr int lineSpacing = 1;

} // namespace

QHBoxLayout* RulesRowLayout::row(QWidget* owner) {
    // With an owner, the layout is installed on that widget and owned by it; without one, the
    // caller has to add it to another layout.
    auto* row = owner ? new QHBoxLayout(owner) : new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

palem::PanelLabel* RulesRowLayout::caption(QWidget* parent) {
    auto* caption = new palem::PanelLabel(QString(), palem::Font::caption(), parent);
    caption->setColor(&palem::Color::textSubdued());
    return caption;
}

void RulesRowLayout::addAppLines(QHBoxLayout& row, QWidget* icon, QWidget* line, QWidget* caption) {
    row.addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(lineSpacing);
    text->addWidget(line);
    text->addWidget(caption);
    // The stretch gives the text the spare width, so items added later without stretch end up at
    // the trailing edge.
    row.addLayout(text, 1);
    row.addSpacing(palem::Spacing::space8);
}

} // namespace ferrow
