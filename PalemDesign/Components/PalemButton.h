#pragma once

#include "PalemDesign/Components/PalemButtonVariant.h"

#include <QPushButton>

#include <string>

namespace palem {

class PalemPressStyle;

// The library's full-width labelled button: an optional symbol 8 px before the title, centred on
// a rounded fill in the variant's colours, shrinking a little while pressed. `clicked` is its
// action, once per activation (a click, Space).
class PalemButton final : public QPushButton {
    Q_OBJECT

public:
    // An empty symbol name: no symbol.
    PalemButton(const QString& label, std::string icon, PalemButtonVariant variant,
                QWidget* parent = nullptr);

    PalemButtonVariant variant() const { return variant_; }
    const std::string& icon() const { return icon_; }
    const PalemPressStyle& pressStyle() const { return *press_; }
    // Where the symbol and the title are drawn, at rest.
    QRectF symbolRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double contentWidth() const;

    std::string icon_;
    PalemButtonVariant variant_;
    PalemPressStyle* press_;
};

} // namespace palem
