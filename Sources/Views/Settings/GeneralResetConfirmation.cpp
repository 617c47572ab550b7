/*
 * Supplies the shared confirmation sheet with the fixed identifiers and wording for resetting all
 * settings. Layout, buttons and closing come from the base class, and both callbacks are moved
 * into it without being looked at here.
 */
#include "Views/Settings/GeneralResetConfirmation.h"

namespace ferrow {

GeneralResetConfirmation::GeneralResetConfirmation(std::function<void()> onCancel,
                                                   std::function<void()> onConfirm, QWidget* parent)
    : ConfirmationSheet(
          {.identifier = QStringLiteral("settings.general.resetSheet"),
           .title = tr("Reset All Settings?"),
           .message = tr("This resets all settings to their defaults. Pins, rules and learned "
                         "habits are kept. This can\u2019t be undone."),
           .confirmTitle = tr("Reset"),
           .stem = QStringLiteral("settings.general.reset")},
          std::move(onCancel), std::move(onConfirm), parent) {}

} // namespace ferrow
