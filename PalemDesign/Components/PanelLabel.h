#pragma once

#include "PalemDesign/Tokens/DynamicColor.h"

#include <QLabel>

#include <memory>
#include <optional>
#include <string_view>

class QTextLayout;

namespace palem {

// A plain-text label whose colour is a dynamic token resolved when it is drawn, so an
// appearance change needs no refresh. Unless it wraps, it keeps to one line and elides what
// does not fit; it may then shrink below its text's width.
class PanelLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PanelLabel(QWidget* parent = nullptr);
    PanelLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

    // Outside text: line breaks become spaces, as oneLine() folds them. Sets the accessible
    // name too.
    void setLine(std::string_view text);
    void setLine(const QString& text);
    // None: the palette's text colour.
    void setColor(const DynamicColor* color) {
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
    ~PanelLabel() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The elided text with what it was worked out from: eliding lays the text out, and a
    // list's repaint draws many labels whose texts and widths stay.
    struct Elided {
        QString text;
        QFont font;
        int width;
        Qt::TextElideMode mode;
        QString shown;
        // The shown text laid out for one painter's font, once drawn that way.
        std::unique_ptr<QTextLayout> line{};
        QFont lineFont{};
        int lineDpi = 0;
    };

    // Draws the shown text as QPainter::drawText draws one line on the left, centred
    // vertically, from the text laid out once.
    void drawLine(QPainter& painter, const QRect& area) const;

    const DynamicColor* color_ = nullptr;
    double opacity_ = 1;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
    mutable std::optional<Elided> elided_;
};

} // namespace palem
