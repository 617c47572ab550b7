/*
 * Supplies the shared confirmation sheet with the fixed identifiers and wording for forgetting all
 * learned habits. Nothing is forgotten here: that is left to the confirm callback, which is handed
 * on to the base class with the cancel one.
 */
#include "Views/Settings/LearningConfirmation.h"

namespace ferrow {

LearningConfirmation::LearningConfirmation(std::function<void()> onCancel,
                                           std::function<void()> onConfirm, QWidget* parent)
    : ConfirmationSheet(
          {.identifier = QStringLiteral("settings.learning.forgetSheet"),
           .title = tr("Forget Everything?"),
           .message = tr("Ferrow forgets every habit it has learned and starts again. Your pins "
                         "and rules are kept. This can\u2019t be undone."),
           .confirmTitle = tr("Forget"),
           .stem = QStringLiteral("settings.learning.forget")},
          std::move(onCancel), std::move(onConfirm), parent) {}

} // namespace ferrow
