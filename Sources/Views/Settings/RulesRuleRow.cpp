/*
 * Shows one rule as a wide button holding icon, name and summary, followed by a switch and a
 * chevron. The constructor builds the widgets once and display() fills them, both at the start and
 * whenever set() brings a different rule. User input goes the other way: clicks call the actions
 * with the current rule, and the row does not change rule_ itself but waits for the next set().
 */
#include "Views/Settings/RulesRuleRow.h"

#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"
#include "PalemDesign/Utilities/MenuText.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "Views/Settings/RulesRowLayout.h"
#include "Views/Shared/AppIconView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Color;
using palem::Font;

// The chevron's size, off the scale.
constexpr int chevronSize = 11;

// Built from the rule's id and not its app, so the name stays the same when the rule's app
// changes.
QString identifier(const AppRule& rule) {
    return QStringLiteral("settings.rules.rule.") + QString::fromStdString(rule.id.uuidString());
}

// The plain button over the app and its summary: its whole rectangle takes the click, the
// pieces inside only draw.
class RuleButton final : public QAbstractButton {
public:
    explicit RuleButton(QWidget* parent) : QAbstractButton(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Tab can reach the button, but a mouse click does not move the focus to it, so clicking a
        // rule does not bring up the ring drawn below.
        setFocusPolicy(Qt::TabFocus);
    }

    // A press on the icon or on a text line goes past the child and counts as a press on the
    // button itself.
    void adopt(QWidget* child) { child->setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus())
            return;
        QPainter painter(this);
        // Inset by the ring's width on each side, because a widget's painting is clipped to its
        // own rectangle.
        palem::drawFocusRing(painter, *this,
                             QRectF(rect()).adjusted(palem::focusRingWidth, palem::focusRingWidth,
                                                     -palem::focusRingWidth,
                                                     -palem::focusRingWidth),
                             palem::Radius::small);
    }
};

} // namespace

// Plain pointers, set once in the constructor; the widgets belong to their Qt parents, so nothing
// here deletes them.
struct RulesRuleRow::Parts {
    RuleButton* button = nullptr;
    AppIconView* icon = nullptr;
    palem::PanelLabel* name = nullptr;
    palem::PanelLabel* summary = nullptr;
    palem::PalemToggle* toggle = nullptr;
};

RulesRuleRow::RulesRuleRow(AppRule rule, Actions actions, QWidget* parent)
    : QWidget(parent), rule_(std::move(rule)), actions_(std::move(actions)),
      parts_(std::make_unique<Parts>()) {
    auto& parts = *parts_;
    auto* row = RulesRowLayout::row(this);

    parts.button = new RuleButton(this);
    parts.icon = new AppIconView(rule_.app, RulesRowLayout::iconSize, parts.button);
    parts.name = new palem::PanelLabel(QString(), Font::bodySemibold(), parts.button);
    parts.summary = RulesRowLayout::caption(parts.button);
    for (QWidget* part : {static_cast<QWidget*>(parts.icon), static_cast<QWidget*>(parts.name),
                          static_cast<QWidget*>(parts.summary)})
        parts.button->adopt(part);
    RulesRowLayout::addAppLines(*RulesRowLayout::row(parts.button), parts.icon, parts.name,
                                parts.summary);
    row->addWidget(parts.button, 1);
    // An unset action is skipped. The callee gets a reference to the row's own rule_, which a
    // later set() overwrites, so it must copy whatever it wants to keep.
    connect(parts.button, &QAbstractButton::clicked, this, [this] {
        if (actions_.open)
            actions_.open(rule_);
    });

    parts.toggle = new palem::PalemToggle(QString(), this);
    parts.toggle->setLabelHidden(true);
    row->addWidget(parts.toggle, 0, Qt::AlignVCenter);
    // `on` is the new state, while rule_ still holds the old one: switching a disabled rule on
    // passes true together with a rule whose isEnabled is false.
    connect(parts.toggle, &QAbstractButton::clicked, this, [this](bool on) {
        if (actions_.setEnabled)
            actions_.setEnabled(on, rule_);
    });

    auto* chevron =
        new palem::PanelSymbol("chevron.right", chevronSize, &Color::textSubdued(), this);
    // Left without a name, as the chevron is decoration and the button already carries the spoken
    // text.
    chevron->setAccessibleName(QString());
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // Comes last because display() uses every pointer in Parts.
    display(rule_);
}

// Defaulted here, where Parts is complete, since unique_ptr needs the full type to delete it.
RulesRuleRow::~RulesRuleRow() = default;

QAbstractButton* RulesRuleRow::openButton() const {
    return parts_->button;
}

palem::PalemToggle* RulesRuleRow::enableSwitch() const {
    return parts_->toggle;
}

void RulesRuleRow::set(AppRule rule) {
    if (rule == rule_)
        return;
    rule_ = std::move(rule);
    display(rule_);
}

void RulesRuleRow::display(const AppRule& rule) {
    auto& parts = *parts_;
    const QString name = palem::oneLine(rule.app.name);
    const QString summary = QString::fromStdString(rule.summary());
    parts.button->setObjectName(identifier(rule));
    // The button speaks for the pieces inside it: the name, a comma, then the summary.
    parts.button->setAccessibleName(name + QStringLiteral(", ") + summary);
    parts.icon->setApp(rule.app);
    parts.name->setLine(rule.app.name);
    parts.summary->setLine(summary);
    const QString switchName = tr("Rule for ") + name;
    // An '&' in the name is text, not a mnemonic: Alt+letter must not flip the rule.
    parts.toggle->setText(palem::menuText(switchName));
    parts.toggle->setAccessibleName(switchName);
    parts.toggle->setObjectName(identifier(rule) + QStringLiteral(".enabled"));
    // No blocker: the switch writes on clicked only, and a blocked toggled would leave the thumb
    // where it was.
    parts.toggle->setChecked(rule.isEnabled);
}

} // namespace ferrow
