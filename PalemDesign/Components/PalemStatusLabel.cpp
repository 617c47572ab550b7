/*
 * Lays out a status symbol and a line of text in a row and keeps both in step with the tone. The
 * constructor builds the two children, then goes through setContent, the same path later changes
 * take. A change of tone swaps the symbol widget, and symbolTone_ records which tone the current
 * one was made for.
 */
#include "PalemDesign/Components/PalemStatusLabel.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QHBoxLayout>

namespace palem {

namespace {

// Between the symbol and the text, off the spacing scale.
constexpr int symbolGap = 5;
constexpr int symbolSize = 12;

} // namespace

PalemStatusLabel::PalemStatusLabel(QString text, PalemStatusTone tone,
                                   std::optional<std::string> systemImage, QWidget* parent)
    : QWidget(parent), tone_(tone), symbolTone_(tone) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(symbolGap);
    // Made in the tone symbolTone_ already holds, so the setContent call below keeps this symbol
    // and just gives it the caller's name.
    symbol_ = new palem::PanelSymbol(std::string(PalemStatusTones::defaultSystemImage(tone)),
                                     symbolSize, &PalemStatusTones::color(tone), this);
    label_ = new palem::PanelLabel(this);
    label_->setFont(Font::calloutRegular());
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    setContent(std::move(text), tone, std::move(systemImage));
}

void PalemStatusLabel::setContent(QString text, PalemStatusTone tone,
                                  std::optional<std::string> systemImage) {
    text_ = std::move(text);
    tone_ = tone;
    auto name =
        systemImage ? *systemImage : std::string(PalemStatusTones::defaultSystemImage(tone));
    // A symbol keeps its colour for life; another tone gets a new one in the same place.
    if (symbolTone_ != tone) {
        auto* replacement =
            new palem::PanelSymbol(name, symbolSize, &PalemStatusTones::color(tone), this);
        // replaceWidget returns the old layout item, now the caller's to delete, and leaves the
        // old widget alive; that is deleted separately, after the layout has let go of it.
        delete layout()->replaceWidget(symbol_, replacement);
        delete symbol_;
        symbol_ = replacement;
        symbolTone_ = tone;
    }
    symbol_->setName(std::move(name));
    label_->setColor(&PalemStatusTones::color(tone));
    label_->setLine(text_);
    setAccessibleName(text_);
}

const std::string& PalemStatusLabel::shownSystemImage() const {
    return symbol_->name();
}

} // namespace palem
