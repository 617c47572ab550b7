/*
 * Paints a named system symbol into a widget of fixed square size. setName and setOpacity only
 * store a value and schedule a repaint; paintEvent resolves the colour each time, so the caller
 * must keep the DynamicColor alive as long as the widget.
 */
#include "PalemDesign/Components/PanelSymbol.h"

#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QPainter>

namespace palem {

PanelSymbol::PanelSymbol(std::string name, int size, const DynamicColor* color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(color) {
    setFixedSize(size, size);
}

void PanelSymbol::setName(std::string name) {
    if (name == name_)
        return;
    name_ = std::move(name);
    update();
}

void PanelSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    const QColor color = color_ ? color_->resolved(*this) : palette().color(QPalette::WindowText);
    SystemSymbol::draw(painter, QRectF(rect()), name_, color);
}

} // namespace palem
