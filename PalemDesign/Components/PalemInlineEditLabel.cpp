/*
 * Swaps a row of label and pencil for a text field and back, inside one layout. beginEdit creates
 * the field and hides the row, typing is gathered in editBuffer_, and the field's callbacks lead
 * to commitEdit or straight to endEdit. field_ doubles as the editing state: it is set only while
 * an edit runs.
 */
#include "PalemDesign/Components/PalemInlineEditLabel.h"

#include "Helpers/Palem/PalemNumericText.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PalemTextField.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Utilities/LineEditText.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <utility>

namespace palem {
namespace {

constexpr int pencilSymbolSize = 11;

// The result is a copy, so it does not depend on the trimmed view.
QString trimmed(const QString& text) {
    const std::u16string_view kept = PalemNumericText::trimSpacesAndTabs(utf16(text));
    return QString::fromUtf16(kept.data(), static_cast<qsizetype>(kept.size()));
}

} // namespace

PalemInlineEditLabel::PalemInlineEditLabel(const QString& text, const QFont& font,
                                           PencilVisibility pencilVisibility,
                                           std::function<void()> onCommit, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), pencilVisibility_(pencilVisibility),
      onCommit_(std::move(onCommit)), showing_(new QWidget(this)),
      label_(new PanelLabel(text, font, showing_)),
      pencil_(new PalemSymbolButton("pencil", pencilSymbolSize, pencilSide, Color::textSecondary(),
                                    showing_)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(showing_);
    auto* row = new QHBoxLayout(showing_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::space4);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(pencil_, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the pencil stays right beside the name.
    row->addStretch(1);
    pencil_->setTransition({.opacity = true}, Animation::fadeQuick());
    connect(pencil_, &QAbstractButton::clicked, this, [this] { beginEdit(); });
    refreshPencil();
}

// During an edit this changes the name behind the field but not editBuffer_, so cancelling shows
// the newest name.
void PalemInlineEditLabel::refresh(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    label_->setLine(text_);
    refreshPencil();
}

void PalemInlineEditLabel::setHovering(bool hovering) {
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    refreshPencil();
}

void PalemInlineEditLabel::refreshPencil() {
    // The spoken name contains the text, so it has to be renewed with each new name as well as on
    // hover.
    pencil_->setAccessibleName(tr("Rename %1").arg(text_));
    pencil_->setPresent(pencilVisibility_ == PencilVisibility::always || hovering_);
}

void PalemInlineEditLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !isEditing())
        beginEdit();
    QWidget::mouseDoubleClickEvent(event);
}

void PalemInlineEditLabel::beginEdit() {
    if (isEditing())
        return;
    // Starting from the current name means a commit without typing does not pick up what an
    // earlier edit left.
    editBuffer_ = text_;
    field_ = new PalemTextField(editBuffer_,
                                {.placeholder = tr("Name"),
                                 .font = font_,
                                 .alignment = Qt::AlignLeading,
                                 .bordered = true,
                                 .numericOnly = false,
                                 .autoFocus = true,
                                 .onCommit = [this] { commitEdit(); },
                                 .onCancel = [this] { endEdit(); }},
                                this);
    field_->setMinimumWidth(minimumFieldWidth);
    connect(field_, &PalemTextField::edited, this,
            [this](const QString& typed) { editBuffer_ = typed; });
    layout()->addWidget(field_);
    showing_->hide();
}

void PalemInlineEditLabel::commitEdit() {
    // With "Inbox" stored, typing " Mail " renames it to "Mail", while typing only spaces leaves
    // "Inbox" in place and still ends the edit.
    const QString name = trimmed(editBuffer_);
    // This has to be settled before refresh, which overwrites text_ and would make the two names
    // equal.
    const bool renamed = !name.isEmpty() && name != text_;
    if (!name.isEmpty())
        refresh(name);
    // The edit is over before anyone is told, so listeners find isEditing() false and may begin
    // another one.
    endEdit();
    if (renamed)
        emit edited(text_);
    // Runs after every commit, even one that left the name alone, unlike the signal above.
    if (onCommit_)
        onCommit_();
}

// The field is inside its own callback here: it goes once that has returned.
void PalemInlineEditLabel::endEdit() {
    if (field_ == nullptr)
        return;
    // field_ is cleared first, so whatever hiding the field sets off already sees the edit as
    // ended, and a second call returns at once.
    PalemTextField* field = std::exchange(field_, nullptr);
    field->hide();
    field->deleteLater();
    showing_->show();
}

} // namespace palem
