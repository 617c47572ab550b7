#pragma once

#include "Models/AppRule.h"
#include "Models/SettingsEnums.h"
#include "Views/Settings/SettingsDependencies.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace palem {
class PalemSettingsShell;
}

namespace ferrow {

class SettingsModels;

// The settings window's root: the nine sections in the design library's settings shell, each
// section's pane built afresh when it is selected over models that live as long as the window.
// It hands a pending rule request to Rules once, the first time it is shown.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    // A rule to edit, a prefilled new rule, or none for a blank new rule.
    struct RuleRequest {
        std::optional<AppRule> rule;
        friend bool operator==(const RuleRequest&, const RuleRequest&) = default;
    };

    SettingsWindow(SettingsDependencies dependencies, SettingsSection initialSection,
                   std::optional<RuleRequest> ruleRequest, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsSection selection() const;
    const SettingsDependencies& dependencies() const { return dependencies_; }
    const std::optional<RuleRequest>& ruleRequest() const { return ruleRequest_; }
    bool hasTakenRuleRequest() const { return ruleRequestTaken_; }
    SettingsModels& models() const { return *models_; }
    palem::PalemSettingsShell& shell() const { return *shell_; }

    // The pane of a section, given its model; the caller owns it.
    QWidget* pane(SettingsSection section);

signals:
    // The rule request went to Rules, once for the window's life.
    void ruleRequestTaken();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void takeRuleRequest();

    SettingsDependencies dependencies_;
    std::unique_ptr<SettingsModels> models_;
    std::optional<RuleRequest> ruleRequest_;
    bool ruleRequestTaken_ = false;
    palem::PalemSettingsShell* shell_;
};

} // namespace ferrow
