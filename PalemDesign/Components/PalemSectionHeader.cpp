/*
 * Puts an optional symbol and a title in one row with no outer margins, so the caller sets the
 * space around it. The children belong to the header as their parent.
 */
#include "PalemDesign/Components/PalemSectionHeader.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QHBoxLayout>

namespace palem {
namespace {

constexpr int symbolSize = 11;
// Between the symbol and the title, off the spacing scale.
constexpr int symbolGap = 6;

} // namespace

PalemSectionHeader::PalemSectionHeader(const QString& title, std::string icon, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(symbolGap);
    // Without a name no widget is made, so the title starts at the edge with no gap, and `symbol_`
    // stays null.
    if (!icon.empty()) {
        symbol_ = new PanelSymbol(std::move(icon), symbolSize, &Color::textSecondary(), this);
        row->addWidget(symbol_, 0, Qt::AlignVCenter);
    }
    title_ = new PanelLabel(title, Font::callout(), this);
    title_->setColor(&Color::textSecondary());
    row->addWidget(title_, 1, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace palem
