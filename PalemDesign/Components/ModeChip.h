#pragma once

#include "Models/SwitcherLayout.h"
#include "PalemDesign/Components/ChipLabel.h"

namespace palem {

// How a list is ordered: the arrangement's name, or a rule's caption on one line.
class ModeChip final : public ChipLabel {
    Q_OBJECT
public:
    explicit ModeChip(const ferrow::OrderMode& mode, QWidget* parent = nullptr);
    void setMode(const ferrow::OrderMode& mode);
};

} // namespace palem
