/*
 * Shows one habit as a line of icons, names and a percentage, with a button that passes the
 * habit's pair to a callback. The constructor makes the controls and sets what stays fixed for the
 * pair; showTexts fills in the names, the percentage and the spoken description. A later update
 * stores the new row and goes through showTexts again, touching an icon only if its app differs.
 */
#include "Views/Settings/LearningHabitRow.h"

#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Shared/AppIconView.h"

#include <QHBoxLayout>

namespace ferrow {

namespace {

using palem::Color;
using palem::Spacing;

// The row's own measures, off the scale.
constexpr double iconSize = 20;
constexpr int chevronSize = 9;
constexpr int forgetSymbolSize = 14;
constexpr int forgetSide = 20;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

LearningHabitRow::LearningHabitRow(const LearningSettingsModel::HabitRow& row, Forget forget,
                                   QWidget* parent)
    : QWidget(parent), row_(row) {
    // For a pair from "mail" to "notes" the row is named settings.learning.habit.mail.notes, and
    // its button adds ".forget" to that.
    const QString stem = QStringLiteral("settings.learning.habit.") + text(row.pair.from) +
                         QLatin1Char('.') + text(row.pair.to);
    setObjectName(stem);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Spacing::space8);

    fromIcon_ = new AppIconView(row.from, iconSize, this);
    line->addWidget(fromIcon_);
    fromName_ = new palem::PanelLabel(this);
    line->addWidget(fromName_, 0);
    auto* chevron =
        new palem::PanelSymbol("chevron.right", chevronSize, &Color::textSubdued(), this);
    line->addWidget(chevron);
    toIcon_ = new AppIconView(row.to, iconSize, this);
    line->addWidget(toIcon_);
    toName_ = new palem::PanelLabel(this);
    line->addWidget(toName_, 0);
    // Both names have stretch 0, so this takes all the spare width: the names stay next to their
    // icons while the percentage and the button sit at the trailing edge.
    line->addStretch(1);
    line->addSpacing(Spacing::space8);
    percent_ = new palem::PanelLabel(QString(), palem::Font::caption(), this);
    percent_->setColor(&Color::textSubdued());
    percent_->setObjectName(stem + QStringLiteral(".percent"));
    line->addWidget(percent_);
    forget_ = new palem::PalemSymbolButton("xmark.circle", forgetSymbolSize, forgetSide,
                                           Color::textSubdued(), this);
    forget_->setObjectName(stem + QStringLiteral(".forget"));
    forget_->setAccessibleName(tr("Forget this habit"));
    forget_->setToolTip(tr("Forget this habit"));
    line->addWidget(forget_);
    // The pair is read from row_ at the time of the click. An empty callback is allowed and makes
    // the button do nothing; calling it untested would throw.
    connect(forget_, &QAbstractButton::clicked, this, [this, forget = std::move(forget)] {
        if (forget)
            forget(row_.pair);
    });
    showTexts();
}

// Expects a row for the same pair, because the object names were built from the pair in the
// constructor and are not set again.
void LearningHabitRow::update(const LearningSettingsModel::HabitRow& row) {
    if (row == row_)
        return;
    row_ = row;
    // Compared with what the icon holds, so a new percentage alone does not set the icons again.
    if (fromIcon_->app() != row.from)
        fromIcon_->setApp(row.from);
    if (toIcon_->app() != row.to)
        toIcon_->setApp(row.to);
    showTexts();
}

void LearningHabitRow::showTexts() {
    // setLine keeps a name plain and on one line, and does nothing for an equal text.
    fromName_->setLine(row_.from.name);
    toName_->setLine(row_.to.name);
    percent_->setLine(row_.percent);
    // The three texts go in with a single arg call, which substitutes them in one pass: an app
    // name that contains "%2" stays as it is. The result reads like "Mail then Notes, 62%".
    setAccessibleName(
        tr("%1 then %2, %3").arg(text(row_.from.name), text(row_.to.name), text(row_.percent)));
}

} // namespace ferrow
