#pragma once

#include "Engine/Settings/RulesAppPicking.h"
#include "Models/AppRef.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace palem {
class PalemAppPickerSheet;
}

namespace ferrow {

class AppChipFlow;

// One app list of a rule as removable chips with "Add App…" at the end, which opens the app
// picker with the list's apps ticked. It shows the values it is given and only reports the
// whole new list through `onChange`: the rule sheet applies it to its draft.
class RulesAppChips final : public QWidget {
    Q_OBJECT

public:
    // `identifier` prefixes the chips' and the add chip's object names.
    explicit RulesAppChips(QString identifier, QWidget* parent = nullptr);
    ~RulesAppChips() override;

    void setContent(std::vector<AppRef> apps, std::vector<RulesCatalogEntry> catalog);
    const std::vector<AppRef>& apps() const { return apps_; }
    AppChipFlow* flow() const { return flow_; }
    // The open picker, or none.
    palem::PalemAppPickerSheet* picker() const;

    // Opens the picker, as the add chip does.
    void openPicker();

    std::function<void(std::vector<AppRef>)> onChange;

private:
    void remove(const AppRef& app);

    AppChipFlow* flow_;
    std::vector<AppRef> apps_;
    std::vector<RulesCatalogEntry> catalog_;
    // The rows the open picker shows.
    std::vector<RulesCatalogEntry> rows_;
    QPointer<palem::PalemAppPickerSheet> picker_;
};

} // namespace ferrow
