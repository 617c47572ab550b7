#pragma once

#include "Models/AppRule.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;

namespace palem {
class PalemToggle;
}

namespace ferrow {

// One rule of the Rules pane: the app with the rule's summary, which opens the rule (the whole
// area up to the switch), the rule's on/off switch and a chevron. The pane keeps one row per
// rule id and gives it the stored rule on every refresh.
class RulesRuleRow final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const AppRule&)> open;
        std::function<void(bool, const AppRule&)> setEnabled;
    };

    RulesRuleRow(AppRule rule, Actions actions, QWidget* parent = nullptr);
    ~RulesRuleRow() override;

    const AppRule& rule() const { return rule_; }
    // Shows the stored rule; nothing is redrawn when it is the one shown.
    void set(AppRule rule);

    QAbstractButton* openButton() const;
    palem::PalemToggle* enableSwitch() const;

private:
    struct Parts;

    void display(const AppRule& rule);

    AppRule rule_;
    Actions actions_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
