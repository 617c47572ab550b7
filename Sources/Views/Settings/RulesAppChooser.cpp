/*
 * Acts as a button that shows one chosen app, or a prompt when there is none, and opens the app
 * picker to change it. The sheet reports a set of ticks, so every edit is cut down to one app and
 * written back if that changed it. Done passes the chosen row to onChoose; the button itself
 * changes only when setContent brings a different app.
 */
#include "Views/Settings/RulesAppChooser.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "Views/Settings/RulesAppPicker.h"
#include "Views/Shared/AppIconView.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionButton>

namespace ferrow {

namespace {

// The label's own measures, off the scale.
constexpr int labelSpacing = 6;
constexpr double appIconSize = 16;
constexpr int chevronSize = 9;

} // namespace

RulesAppChooser::RulesAppChooser(QWidget* parent)
    : QPushButton(parent), icon_(new AppIconView({}, appIconSize, this)),
      name_(new palem::PanelLabel(QString(), font(), this)) {
    setAutoDefault(false);
    setAccessibleName(tr("When I\u2019m in"));
    auto* label = new QHBoxLayout(this);
    // The label is a layout of child widgets instead of button text, so the style's button margin
    // is applied by hand.
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    label->setContentsMargins(margin, 0, margin, 0);
    label->setSpacing(labelSpacing);
    label->addWidget(icon_, 0, Qt::AlignVCenter);
    label->addWidget(name_, 1, Qt::AlignVCenter);
    auto* chevron = new palem::PanelSymbol("chevron.up.chevron.down", chevronSize, nullptr, this);
    label->addWidget(chevron, 0, Qt::AlignVCenter);
    // The parts cover the button, so they let mouse events through and a press on the icon or name
    // lands on the button.
    for (QWidget* part : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(name_),
                          static_cast<QWidget*>(chevron)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QPushButton::clicked, this, [this] { openPicker(); });
    // Shows the prompt until setContent brings an app.
    display();
}

RulesAppChooser::~RulesAppChooser() = default;

palem::PalemAppPickerSheet* RulesAppChooser::picker() const {
    return picker_.data();
}

void RulesAppChooser::setContent(std::optional<AppRef> app,
                                 std::vector<RulesCatalogEntry> catalog) {
    catalog_ = std::move(catalog);
    // Done before the rows are worked out below, since pickerRows() reads app_.
    if (app != app_) {
        app_ = std::move(app);
        display();
    }
    // A catalogue that arrives while the picker is open shows in it.
    if (!picker_)
        return;
    auto rows = pickerRows();
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    setRulesAppPickerRows(*picker_, rows_);
}

// Passes the chosen app as a list of one, or an empty list when there is none.
std::vector<RulesCatalogEntry> RulesAppChooser::pickerRows() const {
    std::vector<AppRef> current;
    if (app_)
        current.push_back(*app_);
    return RulesAppPicking::entries(catalog_, current);
}

QString RulesAppChooser::accessibleValue() const {
    return app_ ? palem::oneLine(app_->name) : tr("No app chosen");
}

void RulesAppChooser::display() {
    // A hidden widget takes no room in the layout, so the prompt starts right at the margin.
    icon_->setVisible(app_.has_value());
    if (app_) {
        icon_->setApp(*app_);
        name_->setLine(app_->name);
    } else {
        name_->setLine(tr("Choose App\u2026"));
    }
    // The accessible name is a fixed phrase, so the description carries the choice.
    setAccessibleDescription(accessibleValue());
    updateGeometry();
}

// The button has no text of its own to measure, so the hint starts from the layout's size and lets
// the style add its frame.
QSize RulesAppChooser::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize content = layout()->sizeHint();
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void RulesAppChooser::openPicker() {
    if (picker_)
        return;
    // Starts again from the stored app, dropping ticks left from a picker closed without Done.
    selection_.clear();
    if (app_)
        selection_.insert(app_->bundleID);
    rows_ = pickerRows();
    picker_ = openRulesAppPicker(
        *this, rows_, selection_, [this](const RulesAppPicking::Selection& ticked) {
            // What the picker shows at Done, held to one app.
            const auto chosen = RulesAppPicking::single(selection_, ticked);
            // With nothing ticked, or an app that is no longer among the rows, no row matches and
            // nothing is reported.
            for (const auto& row : rows_)
                if (chosen.contains(row.app.bundleID)) {
                    if (onChoose)
                        onChoose(row.app);
                    // Ends the loop at once, as the owner may have called setContent and replaced
                    // rows_ meanwhile.
                    return;
                }
        });
    if (!picker_)
        return;
    connect(picker_, &palem::PalemAppPickerSheet::selectionEdited, this,
            [this](const QSet<QString>& proposed) {
                RulesAppPicking::Selection next;
                for (const auto& id : proposed)
                    next.insert(id.toStdString());
                // The previous selection goes in with the proposed one. If A was held and the
                // sheet proposes A and B, one app comes out, the sets differ, and the sheet is
                // corrected.
                selection_ = RulesAppPicking::single(selection_, next);
                QSet<QString> held;
                for (const auto& id : selection_)
                    held.insert(QString::fromStdString(id));
                if (held != proposed)
                    picker_->setSelection(held);
            });
}

} // namespace ferrow
