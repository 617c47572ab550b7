#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace ferrow {

// Places its items left to right at their size hints and starts a new line when the next one
// would pass the width; every line is as tall as its tallest item, items sit at its top. The
// first item of a line always goes on it, even when it is wider than the width. Keeps no cache.
class ChipFlowLayout final : public QLayout {
public:
    // The overall size and one frame per item, in item order, from the origin.
    struct Arrangement {
        QSize size;
        std::vector<QRect> frames;
        friend bool operator==(const Arrangement&, const Arrangement&) = default;
    };

    // `spacing` between neighbours on a line and between lines.
    explicit ChipFlowLayout(int spacing, QWidget* parent = nullptr);
    ~ChipFlowLayout() override;

    // The line breaking: an item wraps when it does not start its line and its right edge would
    // pass `width` (strictly). No width means unbounded: one line. The size is the widest line's
    // right edge by the last line's bottom; the gap after a line's last item counts for neither.
    static Arrangement arrange(const std::vector<QSize>& sizes, std::optional<int> width,
                               int spacing);

    void addItem(QLayoutItem* item) override;
    // Puts the item at `index` (clamped to the end).
    void insertWidget(int index, QWidget* widget);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One line of everything.
    QSize sizeHint() const override;
    // The widest item.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> itemSizes() const;

    int spacing_;
    QList<QLayoutItem*> items_;
};

} // namespace ferrow
