/*
 * Bundles what a footer command shows with the function it runs. The shorter constructor delegates
 * to the full one with no key and no modifiers, so members are filled in one place.
 */
#include "PalemDesign/Components/PalemFooterAction.h"

namespace palem {

PalemFooterAction::PalemFooterAction(QString icon, QString tooltip, std::optional<Qt::Key> shortcut,
                                     Qt::KeyboardModifiers modifiers,
                                     std::optional<QString> accessibilityID,
                                     std::function<void()> action)
    : icon_(std::move(icon)), tooltip_(std::move(tooltip)), shortcut_(shortcut),
      modifiers_(modifiers), accessibilityID_(std::move(accessibilityID)),
      action_(std::move(action)) {}

PalemFooterAction::PalemFooterAction(QString icon, QString tooltip,
                                     std::optional<QString> accessibilityID,
                                     std::function<void()> action)
    : PalemFooterAction(std::move(icon), std::move(tooltip), std::nullopt, {},
                        std::move(accessibilityID), std::move(action)) {}

void PalemFooterAction::run() const {
    // Calling an empty std::function throws, so an action without one does nothing.
    if (action_)
        action_();
}

} // namespace palem
