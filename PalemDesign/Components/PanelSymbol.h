#pragma once

#include "PalemDesign/Tokens/DynamicColor.h"

#include <QWidget>

#include <string>

namespace palem {

// A system symbol drawn as a glyph in a dynamic colour, centred in its square.
class PanelSymbol final : public QWidget {
    Q_OBJECT
public:
    // No colour: the palette's text colour.
    PanelSymbol(std::string name, int size, const DynamicColor* color, QWidget* parent = nullptr);

    void setName(std::string name);
    const std::string& name() const { return name_; }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    int size_;
    const DynamicColor* color_;
    double opacity_ = 1;
};

} // namespace palem
