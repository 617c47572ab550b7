#pragma once

#include "PalemDesign/Tokens/PalemColor.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace ferrow::testing {

// A window behind a view that draws no background of its own, for screenshots: painted in a
// surface token (the palette's window colour unless told), resolved in the window's appearance.
// Content added to its layout fills it.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(const palem::DynamicColor& surface = palem::Color::surface())
        : surface_(surface) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), surface_.resolved(*this));
    }

private:
    const palem::DynamicColor& surface_;
};

} // namespace ferrow::testing
