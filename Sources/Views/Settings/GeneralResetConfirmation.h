#pragma once

#include "Views/Settings/ConfirmationSheet.h"

namespace ferrow {

// Asks before every setting but the pins and the rules goes back to its default.
class GeneralResetConfirmation final : public ConfirmationSheet {
    Q_OBJECT

public:
    GeneralResetConfirmation(std::function<void()> onCancel, std::function<void()> onConfirm,
                             QWidget* parent = nullptr);
};

} // namespace ferrow
