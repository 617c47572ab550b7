/*
 * Lays out two runs of icon buttons in one row, with a stretch between them that pushes them to
 * opposite ends. Both setters go through reconcile, which trims surplus buttons, hands new actions
 * to those that stay and creates the ones still lacking.
 */
#include "PalemDesign/Components/PalemFooterToolbar.h"

#include "PalemDesign/Components/PalemFooterButton.h"

#include <QHBoxLayout>

namespace palem {

PalemFooterToolbar::PalemFooterToolbar(std::vector<PalemFooterAction> leading,
                                       std::vector<PalemFooterAction> trailing, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setSpacing(16);
    row_->setContentsMargins(16, 10, 16, 10);
    // The stretch has to be in the row before the setters run, since trailing buttons are simply
    // appended behind it.
    row_->addStretch(1);
    setLeading(std::move(leading));
    setTrailing(std::move(trailing));
}

void PalemFooterToolbar::setLeading(std::vector<PalemFooterAction> leading) {
    reconcile(leading_, std::move(leading), true);
}

void PalemFooterToolbar::setTrailing(std::vector<PalemFooterAction> trailing) {
    reconcile(trailing_, std::move(trailing), false);
}

void PalemFooterToolbar::reconcile(std::vector<PalemFooterButton*>& buttons,
                                   std::vector<PalemFooterAction> actions, bool leading) {
    while (buttons.size() > actions.size()) {
        delete buttons.back();
        buttons.pop_back();
    }
    // With 2 leading buttons and 3 actions, the first two buttons take new actions and the third
    // goes in at layout index 2, moving the stretch to index 3.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i < buttons.size()) {
            buttons[i]->setAction(std::move(actions[i]));
            continue;
        }
        auto* button =
            new PalemFooterButton(std::move(actions[i]), PalemFooterButton::Style::toolbar, this);
        // Leading buttons go before the stretch, trailing ones after everything.
        if (leading)
            row_->insertWidget(int(i), button, 0, Qt::AlignVCenter);
        else
            row_->addWidget(button, 0, Qt::AlignVCenter);
        buttons.push_back(button);
    }
}

} // namespace palem
