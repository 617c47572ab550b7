#pragma once

#include "Views/Settings/ConfirmationSheet.h"

namespace ferrow {

// Asks before every learned habit is forgotten and the habit file erased.
class LearningConfirmation final : public ConfirmationSheet {
    Q_OBJECT

public:
    LearningConfirmation(std::function<void()> onCancel, std::function<void()> onConfirm,
                         QWidget* parent = nullptr);
};

} // namespace ferrow
