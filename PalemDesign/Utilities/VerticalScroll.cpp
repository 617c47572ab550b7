/*
 * Puts a scroll area in a marginless layout on the owner; the area resizes the content to its
 * viewport and takes ownership of it, so the content is deleted with the owner.
 */
#include "PalemDesign/Utilities/VerticalScroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace palem {

void fillWithVerticalScroll(QWidget& owner, QWidget* content) {
    auto* outer = new QVBoxLayout(&owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
}

} // namespace palem
