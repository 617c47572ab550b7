#pragma once

#include <QWidget>

namespace palem {

// A rounded surface around any content, which brings its own padding; the content is cut to the
// rounded corners. With a border, a hairline of the border colour runs just inside the edge.
class PalemCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr double borderWidth = 0.5;

    // The card takes ownership of the content; none leaves an empty card.
    PalemCard(QWidget* content, bool showBorder, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool showsBorder() const { return showBorder_; }
    void setShowBorder(bool show);
    // Whether the content can reach into the corners, so the card cuts it there. The cut is the
    // card's graphics effect (give it no other; a shadow belongs to a parent), and it costs a
    // render of the whole card at every repaint inside it: content that draws nothing itself
    // and keeps its children padded clear of the corners, as a pane's rows do, goes without.
    bool cutsContent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reconsiderCut();

    QWidget* content_;
    bool showBorder_;
    QGraphicsEffect* cut_;
};

} // namespace palem
