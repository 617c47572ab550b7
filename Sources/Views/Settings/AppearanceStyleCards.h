#pragma once

#include "Engine/Settings/SettingsPaneModel.h"
#include "Models/SettingsEnums.h"

#include <QWidget>

#include <vector>

namespace ferrow {

class AppearanceStyleCard;

// The row of switcher-style cards, one per style in declaration order, bound to the style
// setting: exactly the stored style's card is on, and choosing a card writes its style.
class AppearanceStyleCards final : public QWidget {
    Q_OBJECT

public:
    AppearanceStyleCards(SettingsPaneModel::Binding<SwitcherStyle> selection,
                         QWidget* parent = nullptr);

    // Shows the stored style again.
    void refresh();
    const std::vector<AppearanceStyleCard*>& cards() const { return cards_; }

private:
    SettingsPaneModel::Binding<SwitcherStyle> selection_;
    std::vector<AppearanceStyleCard*> cards_;
};

} // namespace ferrow
