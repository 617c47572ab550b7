/*
 * Lays the title and an optional accessory in a row; the title takes all the spare width, which
 * pushes the accessory to the trailing edge.
 */
#include "Views/Settings/SettingsSectionHeader.h"

#include "PalemDesign/Components/PanelLabel.h"

#include <QHBoxLayout>

namespace ferrow {

SettingsSectionHeader::SettingsSectionHeader(const QString& title, QWidget* trailing,
                                             QWidget* parent)
    : QWidget(parent), trailing_(trailing) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new palem::PanelLabel(title, font(), this), 1);
    row->addSpacing(minimumGap);
    // Without an accessory the row ends after the gap, and the title stands alone.
    if (trailing_) {
        trailing_->setParent(this);
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
}

} // namespace ferrow
