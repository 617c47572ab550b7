/*
 * Shows one suggestion as an icon, a sentence, a reason and an Add button. The constructor builds
 * the widgets once, and display() fills them, both then and whenever set() brings a different
 * suggestion. Clicking Add hands the stored suggestion to the callback; the row itself does not
 * change or disappear here.
 */
#include "Views/Settings/RulesSuggestionRow.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Settings/RulesRowLayout.h"
#include "Views/Shared/AppIconView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Font;

// Escaping comes last, so the result can go straight into rich text: an ampersand or angle bracket
// in an app's name is shown as typed and not read as markup.
QString escaped(const std::string& name) {
    return palem::oneLine(name).toHtmlEscaped();
}

} // namespace

struct RulesSuggestionRow::Parts {
    AppIconView* icon = nullptr;
    QLabel* sentence = nullptr;
    palem::PanelLabel* why = nullptr;
    QPushButton* add = nullptr;
};

RulesSuggestionRow::RulesSuggestionRow(RulesSuggestion suggestion,
                                       std::function<void(const RulesSuggestion&)> add,
                                       QWidget* parent)
    : QWidget(parent), suggestion_(std::move(suggestion)), add_(std::move(add)),
      parts_(std::make_unique<Parts>()) {
    auto& parts = *parts_;
    auto* row = RulesRowLayout::row(this);
    // The parameter has been moved from by now, so the stored suggestion is read here and below.
    parts.icon = new AppIconView(suggestion_.from, RulesRowLayout::iconSize, this);
    parts.sentence = new QLabel(this);
    // Rich text only for the bold name; every name in it is escaped.
    parts.sentence->setTextFormat(Qt::RichText);
    parts.sentence->setFont(Font::body());
    parts.sentence->setWordWrap(true);
    parts.why = RulesRowLayout::caption(this);
    RulesRowLayout::addAppLines(*row, parts.icon, parts.sentence, parts.why);

    parts.add = new QPushButton(tr("Add"), this);
    parts.add->setAutoDefault(false);
    parts.add->setFont(Font::calloutRegular());
    parts.add->setIcon(palem::SystemSymbol::icon("plus", palette().color(QPalette::ButtonText)));
    row->addWidget(parts.add, 0, Qt::AlignVCenter);
    // Reads suggestion_ at the time of the click, so after set() the button adds what the row
    // shows now. An empty callback makes the click do nothing.
    connect(parts.add, &QPushButton::clicked, this, [this] {
        if (add_)
            add_(suggestion_);
    });
    // Must come after all the widgets are made, since display() writes to each of them.
    display(suggestion_);
}

RulesSuggestionRow::~RulesSuggestionRow() = default;

QLabel* RulesSuggestionRow::sentenceLabel() const {
    return parts_->sentence;
}

QPushButton* RulesSuggestionRow::addButton() const {
    return parts_->add;
}

QString RulesSuggestionRow::sentence(const RulesSuggestion& suggestion) {
    // Both names go into a single arg() call, which replaces the markers in one pass. With chained
    // calls, an app whose name contains %2 would have the second name put inside its own.
    return tr("In <b>%1</b>: %2 always second")
        .arg(escaped(suggestion.from.name), escaped(suggestion.to.name));
}

// The pane calls this on every refresh, so an equal suggestion leaves the widgets untouched.
void RulesSuggestionRow::set(RulesSuggestion suggestion) {
    if (suggestion == suggestion_)
        return;
    suggestion_ = std::move(suggestion);
    display(suggestion_);
}

void RulesSuggestionRow::display(const RulesSuggestion& suggestion) {
    auto& parts = *parts_;
    parts.icon->setApp(suggestion.from);
    parts.sentence->setText(sentence(suggestion));
    // The spoken form is plain text, so the names are put on one line but not escaped; otherwise a
    // screen reader could read out the markup.
    parts.sentence->setAccessibleName(
        tr("In %1: %2 always second")
            .arg(palem::oneLine(suggestion.from.name), palem::oneLine(suggestion.to.name)));
    parts.why->setLine(suggestion.why);
    // The name follows the suggestion, not the row: with the bundle ID "mail" it is
    // "settings.rules.suggestion.mail.add", and it changes if set() brings another app.
    parts.add->setObjectName(QStringLiteral("settings.rules.suggestion.") +
                             QString::fromStdString(suggestion.from.bundleID) +
                             QStringLiteral(".add"));
}

} // namespace ferrow
