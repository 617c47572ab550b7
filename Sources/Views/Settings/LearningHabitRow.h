#pragma once

#include "Engine/Settings/LearningSettingsModel.h"

#include <QWidget>

#include <functional>

namespace palem {
class PalemSymbolButton;
class PanelLabel;
} // namespace palem

namespace ferrow {

class AppIconView;

// One learned habit: the from-app's icon and name, a chevron, the to-app's icon and name, the
// habit's strength as a percentage and a button that forgets it. App names are outside text,
// shown plain on one line.
class LearningHabitRow final : public QWidget {
    Q_OBJECT

public:
    using Forget = std::function<void(const AppPair&)>;

    LearningHabitRow(const LearningSettingsModel::HabitRow& row, Forget forget,
                     QWidget* parent = nullptr);

    const AppPair& pair() const { return row_.pair; }
    const LearningSettingsModel::HabitRow& row() const { return row_; }
    // The same pair's names or percentage as they are now; repaints only what changed.
    void update(const LearningSettingsModel::HabitRow& row);

    palem::PalemSymbolButton* forgetButton() const { return forget_; }

private:
    void showTexts();

    LearningSettingsModel::HabitRow row_;
    AppIconView* fromIcon_;
    palem::PanelLabel* fromName_;
    AppIconView* toIcon_;
    palem::PanelLabel* toName_;
    palem::PanelLabel* percent_;
    palem::PalemSymbolButton* forget_;
};

} // namespace ferrow
