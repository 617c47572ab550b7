/*
 * Makes one card per style and ties them to a single stored value. A click only writes that value;
 * the cards change when refresh() reads it back, so the setting stays the one source of what is
 * selected.
 */
#include "Views/Settings/AppearanceStyleCards.h"

#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"
#include "Views/Settings/AppearanceStyleCard.h"

#include <QHBoxLayout>

namespace ferrow {

AppearanceStyleCards::AppearanceStyleCards(SettingsPaneModel::Binding<SwitcherStyle> selection,
                                           QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Each card keeps room for its focus ring, which the gap between two cards already holds.
    row->setSpacing(palem::Spacing::space8 - 2 * int(palem::focusRingWidth));
    const SwitcherStyle current = selection_.get();
    for (SwitcherStyle style : allCases<SwitcherStyle>()) {
        // The style is captured by value, as the loop variable is gone when the click comes. The
        // row owns the card; cards_ only points to it.
        auto* card = new AppearanceStyleCard(
            style, style == current, [this, style] { selection_.set(style); }, this);
        row->addWidget(card, 1, Qt::AlignVCenter);
        cards_.push_back(card);
    }
}

void AppearanceStyleCards::refresh() {
    const SwitcherStyle current = selection_.get();
    for (auto* card : cards_)
        card->setSelected(card->style() == current);
}

} // namespace ferrow
