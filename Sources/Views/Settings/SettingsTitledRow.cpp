/*
 * Sets a title over a caption at the leading side and a control at the trailing side, centred on
 * the height of both lines. The text takes the spare width, so the controls of rows of equal width
 * line up at their trailing edges.
 */
#include "Views/Settings/SettingsTitledRow.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferrow {

namespace {

// Between the title and the caption, off the spacing scale.
constexpr int captionGap = 1;

} // namespace

SettingsTitledRow::SettingsTitledRow(const QString& title, const QString& caption, QWidget* control,
                                     QWidget* parent)
    : QWidget(parent), control_(control) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QVBoxLayout;
    text->setSpacing(captionGap);
    auto* heading = new palem::PanelLabel(title, font(), this);
    caption_ = new palem::PanelLabel(caption, palem::Font::caption(), this);
    caption_->setColor(&palem::Color::textSubdued());
    // A caption says what the switch does in full: it wraps rather than elides.
    caption_->setWordWrap(true);
    caption_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // A hidden widget takes no room in a layout, so without a caption the row shrinks to the
    // title. setCaption() keeps the same rule.
    caption_->setVisible(!caption.isEmpty());
    text->addWidget(heading);
    text->addWidget(caption_);
    row->addLayout(text, 1);
    row->addSpacing(minimumGap);
    // The row takes over the control, which must not be null: unlike a section header's accessory,
    // it is used without a check.
    control_->setParent(this);
    row->addWidget(control_, 0, Qt::AlignVCenter);
}

void SettingsTitledRow::setCaption(const QString& caption) {
    caption_->setLine(caption);
    caption_->setVisible(!caption.isEmpty());
}

QString SettingsTitledRow::caption() const {
    return caption_->text();
}

} // namespace ferrow
