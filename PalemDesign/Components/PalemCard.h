#pragma once

#include <QWidget>

namespace palem {

// A rounded surface around any content, which brings its own padding; the content is cut to the
// rounded corners. With a border, a hairline of the border colour runs just inside the edge.
// The cut is the card's graphics effect: give it no other (a shadow belongs to a parent).
class PalemCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr double borderWidth = 0.5;

    // The card takes ownership of the content; none leaves an empty card.
    PalemCard(QWidget* content, bool showBorder, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool showsBorder() const { return showBorder_; }
    void setShowBorder(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    bool showBorder_;
};

} // namespace palem
