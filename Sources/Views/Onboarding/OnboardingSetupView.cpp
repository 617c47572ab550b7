/*
 * Offers the shortcut, the window order and the panel style, and writes each choice straight to
 * the model. Data goes round in a loop: a press calls a setter on the model, and the subscription
 * to the model's change signal leads to refresh(), which sets the cards and segments from the
 * model's values. The constructor must create all the controls before its first refresh(), which
 * dereferences every one. The styles table ties each segment's position to its style.
 */
#include "Views/Onboarding/OnboardingSetupView.h"

#include "Engine/Onboarding/OnboardingViewModel.h"
#include "Helpers/Palem/PalemShortcut.h"
#include "Models/EnumStrings.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Onboarding/ChoiceCard.h"
#include "Views/Onboarding/OnboardingText.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::PalemShortcut;
using palem::Spacing;

constexpr std::uint16_t tabKey = 48;
// Between the cards of a pair and above a section label, off the spacing scale.
constexpr int cardGap = 10;
// Added on top of the layout's own spacing, so the gap above the Order label is Spacing::space8
// plus 6.
constexpr int sectionGap = 6;
constexpr int choicesTop = 18;

// The modifier alone, for a card's keycap; tabWith() gives the whole shortcut for use in a
// caption.
QString capOf(PalemShortcut::Modifiers modifier) {
    return QString::fromStdString(modifier.compactDescription());
}

QString tabWith(PalemShortcut::Modifiers modifier) {
    return QString::fromStdString(PalemShortcut{tabKey, modifier}.compactDescription());
}

palem::PanelLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new palem::PanelLabel(text, palem::Font::callout(), parent);
    label->setColor(&palem::Color::textSubdued());
    return label;
}

// The row has no parent yet; the addLayout() call that receives it takes ownership. Equal stretch
// shares the width evenly where the cards' size limits allow: a row of 410 less the gap of 10
// gives each card 200.
QHBoxLayout* pair(ChoiceCard* first, ChoiceCard* second) {
    auto* row = new QHBoxLayout;
    row->setSpacing(cardGap);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}

// The order here is the order on screen, and an index into this table is also an index into
// segments_. A new style therefore needs the array size in the header raised as well.
constexpr std::array<std::pair<SwitcherStyle, const char*>, 3> styles{{
    {SwitcherStyle::previews, "Previews"},
    {SwitcherStyle::list, "List"},
    {SwitcherStyle::icons, "Icons"},
}};

} // namespace

OnboardingSetupView::OnboardingSetupView(OnboardingViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("onboarding.setup"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, Spacing::space24, 0, Spacing::space12);
    stack->setSpacing(0);
    stack->addWidget(centredText(QStringLiteral("Set Up Ferrow"), palem::Font::title(),
                                 palem::Color::text(), this));
    stack->addSpacing(Spacing::space8);
    stack->addWidget(centredText(QStringLiteral("You can change these later in Settings."),
                                 palem::Font::caption(), palem::Color::textSubdued(), this));
    stack->addSpacing(choicesTop);

    // The command modifier stands for Alt and option for Super here;
    // OnboardingCompleteView::sentence() uses the same two modifiers for true and false.
    const auto alt = PalemShortcut::Modifiers::command;
    const auto super = PalemShortcut::Modifiers::option;
    // The action only writes to the model. ChoiceCard's nextCheckState() is empty, so a press
    // doesn't toggle the card, and its look changes when refresh() calls setOn().
    command_ = new ChoiceCard(
        QStringLiteral("Tab"), capOf(alt),
        QStringLiteral("Takes over from the desktop\u2019s own switcher"),
        [this] { model_.setUsesCommandTab(true); }, this);
    command_->setObjectName(QStringLiteral("onboarding.shortcut.command"));
    // The caption names the other card's shortcut, since that is the one left to the desktop when
    // this card is chosen.
    option_ = new ChoiceCard(
        QStringLiteral("Tab"), capOf(super),
        QStringLiteral("Keeps the desktop\u2019s own switcher on ") + tabWith(alt),
        [this] { model_.setUsesCommandTab(false); }, this);
    option_->setObjectName(QStringLiteral("onboarding.shortcut.option"));
    adaptive_ = new ChoiceCard(
        QStringLiteral("Adaptive"), std::nullopt,
        QStringLiteral("Previous first, then your likely next"),
        [this] { model_.setArrange(ArrangeMode::adaptive); }, this);
    adaptive_->setObjectName(QStringLiteral("onboarding.order.adaptive"));
    recent_ = new ChoiceCard(
        QStringLiteral("Recent"), std::nullopt,
        QStringLiteral("Strictly by last use, like the classic switcher"),
        [this] { model_.setArrange(ArrangeMode::recent); }, this);
    recent_->setObjectName(QStringLiteral("onboarding.order.recent"));

    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(Spacing::space24, 0, Spacing::space24, 0);
    choices->setSpacing(Spacing::space8);
    choices->addWidget(sectionLabel(QStringLiteral("Shortcut"), this));
    choices->addLayout(pair(command_, option_));
    choices->addSpacing(sectionGap);
    choices->addWidget(sectionLabel(QStringLiteral("Order"), this));
    choices->addLayout(pair(adaptive_, recent_));
    choices->addSpacing(sectionGap);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(sectionLabel(QStringLiteral("Style"), this));
    styleRow->addStretch(1);
    styleRow->addWidget(makeStylePicker());
    choices->addLayout(styleRow);
    stack->addLayout(choices);
    stack->addStretch(1);

    auto* note = centredText(QStringLiteral("Adaptive starts out as Recent. Suggestions appear "
                                            "after a few days, and never take the first place."),
                             palem::Font::caption(), palem::Color::textSubdued(), this, true);
    note->setContentsMargins(Spacing::space24, 0, Spacing::space24, 0);
    stack->addWidget(note);

    // Every card and all of segments_ must be set by now, because refresh() uses them without null
    // checks.
    queuedRefresh_.subscribe(model_.objectWillChange);
    refresh();
}

// The three styles as one segmented control, whatever the Screen Recording grant.
QWidget* OnboardingSetupView::makeStylePicker() {
    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("onboarding.style"));
    picker->setAccessibleName(QStringLiteral("Style"));
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A button group is exclusive by default: checking one segment unchecks the previous one, and
    // clicking the checked segment leaves it on. The picker is its parent and so frees it.
    auto* group = new QButtonGroup(picker);
    for (std::size_t index = 0; index < styles.size(); ++index) {
        const auto [style, title] = styles[index];
        auto* segment = new QPushButton(QString::fromLatin1(title), picker);
        // The object name uses the style's raw value, not the title, so rewording a title doesn't
        // change it.
        segment->setObjectName(QStringLiteral("onboarding.style.") +
                               QString::fromUtf8(rawValue(style).data()));
        segment->setCheckable(true);
        segment->setFont(palem::Font::body());
        group->addButton(segment);
        row->addWidget(segment);
        // clicked comes from a press and not from setChecked(), so refresh() can't write back to
        // the model through this connection. The capture copies style into a variable of its own,
        // since C++17 doesn't let a lambda capture a structured binding directly.
        connect(segment, &QPushButton::clicked, this,
                [this, style = style] { model_.setStyle(style); });
        segments_[index] = segment;
    }
    return picker;
}

// Both shortcut cards are set from one boolean, so exactly one is on. The order cards each compare
// with their own mode, so a mode other than these two would leave both off.
void OnboardingSetupView::refresh() {
    command_->setOn(model_.usesCommandTab());
    option_->setOn(!model_.usesCommandTab());
    adaptive_->setOn(model_.arrange() == ArrangeMode::adaptive);
    recent_->setOn(model_.arrange() == ArrangeMode::recent);
    for (std::size_t index = 0; index < styles.size(); ++index) {
        // Keeps the segment from emitting signals for a change that came from the model.
        const QSignalBlocker blocker(segments_[index]);
        // An exclusive group ignores setChecked(false) on its checked button. Going from Previews
        // to List, index 0 therefore stays on at first, and setChecked(true) at index 1 then turns
        // it off through the group.
        segments_[index]->setChecked(styles[index].first == model_.style());
    }
}

} // namespace ferrow
