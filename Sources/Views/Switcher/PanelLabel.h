#pragma once

#include "PalemDesign/Tokens/DynamicColor.h"

#include <QLabel>

#include <string>
#include <string_view>

namespace ferrow {

// A plain-text label of the panel whose colour is a dynamic token resolved when it is drawn, so
// an appearance change needs no refresh. Unless it wraps, it keeps to one line and elides what
// does not fit; it may then shrink below its text's width.
class PanelLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PanelLabel(QWidget* parent = nullptr);
    PanelLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

    // Outside text: line breaks become spaces. Sets the accessible name too.
    void setLine(std::string_view text);
    void setLine(const QString& text);
    // None: the palette's text colour.
    void setColor(const palem::DynamicColor* color) {
        color_ = color;
        update();
    }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }
    void setElideMode(Qt::TextElideMode mode) {
        elideMode_ = mode;
        update();
    }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const palem::DynamicColor* color_ = nullptr;
    double opacity_ = 1;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
};

} // namespace ferrow

namespace ferrow {

// A system symbol drawn as a glyph in a dynamic colour, centred in its square.
class PanelSymbol final : public QWidget {
    Q_OBJECT
public:
    PanelSymbol(std::string name, int size, const palem::DynamicColor* color,
                QWidget* parent = nullptr);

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
    const palem::DynamicColor* color_;
    double opacity_ = 1;
};

} // namespace ferrow
