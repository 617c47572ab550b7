#pragma once

#include "Models/SwitcherLayout.h"
#include "PalemDesign/Utilities/ShapedLine.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace ferrow {

class AppIconView;
class SwitcherViewModel;

// A small rounded label beside a list row's title: a tab, a suggestion reason or a badge. It
// keeps its ideal width; only text from outside (an app or place name) may make it elide when
// even the title has given all its room.
struct TagLabel {
    std::string text;
    std::optional<std::string> systemImage; // a system symbol name
    bool isAccent = false;
    // A taller tag keeps its text centred; 0 is the text's own height with the padding.
    double minimumHeight = 0;

    // The ideal size, padding included.
    QSizeF size() const;
    // Draws into `rect` (its ideal size or narrower), vertically centred; colours resolved from
    // `widget`'s appearance.
    void paint(QPainter& painter, const QRectF& rect, const QWidget& widget) const;

    friend bool operator==(const TagLabel&, const TagLabel&) = default;
};

// One item of the list style: its number, app icon, app name, title and tags, on one line of
// the size row's height. Text is plain and never wraps; the title gives way first.
//
// The list body keeps one row per listed item and updates it in place: nothing is repainted
// unless something drawn changed.
class ListRow final : public QWidget {
    Q_OBJECT
public:
    ListRow(SwitcherItem item, SwitcherViewModel& model, QWidget* parent = nullptr);
    ~ListRow() override;

    const SwitcherItem& item() const { return item_; }
    // Keeps the number, the selection and the from-app of the item before: refresh() or apply()
    // next.
    void setItem(SwitcherItem item);
    // Reads the number, the selection, the from-app and the row height from the model.
    void refresh();
    // The same, as a list that has read them once for all its rows gives them; repaints only
    // on a change.
    void apply(std::optional<int> number, bool selected, const std::optional<AppRef>& fromApp,
               double rowHeight);

    // What the row shows now.
    std::optional<int> number() const { return number_; }
    bool isSelected() const { return selected_; }
    const std::vector<TagLabel>& tags() const { return tags_; }
    // The name and title as drawn at the current width (elided, one line).
    QString shownName() const { return shownName_; }
    QString shownTitle() const { return shownTitle_; }
    // Horizontal extents within the row, for checks of the arrangement.
    QRectF nameRect() const { return nameRect_; }
    QRectF titleRect() const { return titleRect_; }
    const std::vector<QRectF>& tagRects() const { return tagRects_; }
    AppIconView* icon() const { return icon_; }

    // The tags of an item: "Tab" for a tab, the long reason after the from-app's name ("this
    // app" without one), then one plain tag per badge.
    static std::vector<TagLabel> tags(const SwitcherItem& item,
                                      const std::optional<AppRef>& fromApp);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A text as elided for its room and shaped, redone only when either changes.
    struct FittedLine {
        QString source;
        double room = -1;
        palem::ShapedLine line;
    };

    void arrange();
    void fit(FittedLine& fitted, const QString& source, double room, const QString& text,
             const QFont& font);

    SwitcherItem item_;
    SwitcherViewModel& model_;
    AppIconView* icon_;
    std::optional<AppRef> fromApp_;
    std::optional<int> number_;
    bool selected_ = false;
    int rowHeight_ = 0;
    std::vector<TagLabel> tags_;
    QString name_;
    QString title_;

    // Worked out by arrange() whenever the content or the width changes.
    QString shownName_;
    QString shownTitle_;
    QRectF nameRect_;
    QRectF titleRect_;
    std::vector<QRectF> tagRects_;
    FittedLine nameLine_;
    FittedLine titleLine_;
};

} // namespace ferrow
