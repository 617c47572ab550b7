#pragma once

#include "Engine/Settings/RulesAppPicking.h"
#include "Models/AppRef.h"

#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>
#include <vector>

namespace palem {
class PalemAppPickerSheet;
class PanelLabel;
} // namespace palem

namespace ferrow {

class AppIconView;

// The rule's app as a push button (its icon and name, or "Choose App…") that opens the app
// picker held to one app: ticking a row replaces the choice, ticking the chosen row clears it.
// Done reports the chosen app through `onChoose`, or nothing when none is ticked; the rule sheet
// applies it to its draft.
class RulesAppChooser final : public QPushButton {
    Q_OBJECT

public:
    explicit RulesAppChooser(QWidget* parent = nullptr);
    ~RulesAppChooser() override;

    void setContent(std::optional<AppRef> app, std::vector<RulesCatalogEntry> catalog);
    const std::optional<AppRef>& app() const { return app_; }
    // The app's name, or "No app chosen", as read aloud after the label "When I’m in".
    QString accessibleValue() const;
    // The open picker, or none.
    palem::PalemAppPickerSheet* picker() const;
    // What the open picker has ticked, held to one app.
    const RulesAppPicking::Selection& selection() const { return selection_; }

    void openPicker();

    std::function<void(const AppRef&)> onChoose;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void display();
    // The picker's rows for the catalogue and the app of this moment.
    std::vector<RulesCatalogEntry> pickerRows() const;

    std::optional<AppRef> app_;
    std::vector<RulesCatalogEntry> catalog_;
    // The rows the open picker shows.
    std::vector<RulesCatalogEntry> rows_;
    RulesAppPicking::Selection selection_;
    AppIconView* icon_;
    palem::PanelLabel* name_;
    QPointer<palem::PalemAppPickerSheet> picker_;
};

} // namespace ferrow
