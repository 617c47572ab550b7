/*
 * Lays out one switcher's controls in a line and wires them straight to the model. The constructor
 * decides once, from isBuiltIn, whether the scope picker and the remove button exist, and the
 * other methods test those pointers instead of asking again. The handlers work from a copy of the
 * switcher's id, while the displayed strings come from row_, which update replaces before
 * showTexts reads it.
 */
#include "Views/Settings/GeneralSwitcherRow.h"

#include "PalemDesign/Components/PalemShortcutCaptureView.h"
#include "PalemDesign/Components/PalemShortcutRecorder.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/ChoicePicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;

// Between the title and the subtitle, off the spacing scale.
constexpr int subtitleGap = 1;
constexpr int removeSymbolSize = 14;
constexpr int removeSide = 20;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

GeneralSwitcherRow::GeneralSwitcherRow(GeneralSettingsModel& model,
                                       const GeneralSettingsModel::SwitcherRow& row,
                                       QWidget* parent)
    : QWidget(parent), model_(model), row_(row),
      title_(new palem::PanelLabel(text(row.title), font(), this)),
      subtitle_(new palem::PanelLabel(text(row.subtitle), palem::Font::caption(), this)) {
    // The stem names the row, and its controls add a suffix: a stem of "row" would give
    // "row.scope", "row.shortcut" and "row.remove".
    const QString stem = text(row.stem);
    setObjectName(stem);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Spacing::space8);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(subtitleGap);
    subtitle_->setColor(&palem::Color::textSubdued());
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    // The texts take the spare width, which pushes the controls to the trailing edge.
    line->addLayout(texts, 1);
    line->addSpacing(Spacing::space8);

    // A copy for the lambdas below, so they depend neither on the row argument, which may be gone
    // after construction, nor on row_.
    const platform::UUID id = row.id;
    // For a built-in switcher scope_ keeps its null default, which update and showTexts rely on.
    if (!row.isBuiltIn) {
        scope_ = new ChoicePicker(tr("Lists"), GeneralSettingsModel::scopeChoices(),
                                  model_.scopeBinding(id), this);
        scope_->setObjectName(stem + QStringLiteral(".scope"));
        scope_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->addWidget(scope_, 0, Qt::AlignVCenter);
    }

    auto shortcut = model_.shortcutBinding(id);
    recorder_ = new palem::PalemShortcutRecorder(
        {.label = text(row.title),
         .shortcut = row.shortcut,
         .defaultShortcut = row.defaultShortcut,
         .usedBy =
             [&model = model_, id](const palem::PalemShortcut& candidate) {
                 // The id goes along with the candidate so that the model knows which switcher is
                 // asking.
                 return model.usedBy(candidate, id);
             },
         .allowing = GeneralSettingsModel::allowedShortcuts(),
         .onChange = [set = shortcut.set](const auto& value) { set(value); },
         .onRecordingChange =
             [&model = model_](bool recording) {
                 // The model may have no listener for recording, and calling an empty function
                 // would throw, so it is tested on each change.
                 if (const auto& tell = model.setRecordingShortcut())
                     tell(recording);
             }},
        this);
    recorder_->setObjectName(stem + QStringLiteral(".shortcut"));
    line->addWidget(recorder_, 0, Qt::AlignVCenter);

    if (!row.isBuiltIn) {
        remove_ = new palem::PalemSymbolButton("xmark.circle", removeSymbolSize, removeSide,
                                               palem::Color::textSubdued(), this);
        remove_->setObjectName(stem + QStringLiteral(".remove"));
        // Tab reaches the button, but a click does not move the focus to it.
        remove_->setFocusPolicy(Qt::TabFocus);
        connect(remove_, &QAbstractButton::clicked, this,
                [this, id] { model_.removeSwitcher(id); });
        line->addWidget(remove_, 0, Qt::AlignVCenter);
    }
    // Has to come last, because showTexts uses the recorder and whichever optional controls were
    // made.
    showTexts();
}

void GeneralSwitcherRow::update(const GeneralSettingsModel::SwitcherRow& row) {
    const bool retitled = row.title != row_.title;
    row_ = row;
    if (scope_)
        scope_->refresh();
    // Setting the value it already shows does nothing, so a recording goes on.
    recorder_->setShortcut(row.shortcut);
    if (retitled)
        showTexts();
}

QString GeneralSwitcherRow::title() const {
    return title_->text();
}

QString GeneralSwitcherRow::subtitle() const {
    return subtitle_->text();
}

// Assistive names are built from the title, since several rows hold the same kinds of control: for
// a switcher titled "Work" the button is announced as "Remove Work". The recorder and the picker
// get theirs here too, so a new title reaches them all together.
void GeneralSwitcherRow::showTexts() {
    const QString title = text(row_.title);
    title_->setLine(title);
    subtitle_->setLine(text(row_.subtitle));
    recorder_->capture().setAccessibleName(title);
    if (scope_)
        scope_->setAccessibleName(tr("Windows listed by ") + title);
    if (remove_) {
        remove_->setAccessibleName(tr("Remove ") + title);
        remove_->setToolTip(tr("Remove ") + title);
    }
}

} // namespace ferrow
