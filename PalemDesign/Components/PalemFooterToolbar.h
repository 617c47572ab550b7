#pragma once

#include "PalemDesign/Components/PalemFooterAction.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace palem {

class PalemFooterButton;

// A plain toolbar of icon buttons: the leading actions, a flexible gap, the trailing actions.
class PalemFooterToolbar final : public QWidget {
    Q_OBJECT

public:
    PalemFooterToolbar(std::vector<PalemFooterAction> leading,
                       std::vector<PalemFooterAction> trailing, QWidget* parent = nullptr);

    // The buttons are kept by position and only take their new action.
    void setLeading(std::vector<PalemFooterAction> leading);
    void setTrailing(std::vector<PalemFooterAction> trailing);

    const std::vector<PalemFooterButton*>& leadingButtons() const { return leading_; }
    const std::vector<PalemFooterButton*>& trailingButtons() const { return trailing_; }

private:
    void reconcile(std::vector<PalemFooterButton*>& buttons, std::vector<PalemFooterAction> actions,
                   bool leading);

    QHBoxLayout* row_;
    std::vector<PalemFooterButton*> leading_;
    std::vector<PalemFooterButton*> trailing_;
};

} // namespace palem
