#pragma once

#include "Models/SwitcherLayout.h"

#include "Views/Shared/QueuedRefresh.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScrollArea;

namespace ferrow {

class ListRow;
class SwitcherItemInteraction;
class SwitcherViewModel;

// The list style's body, also used for every search: a caption line per non-empty section
// (none for search results) and one row per item, in a vertical scroll area that stops at the
// panel's height limit and keeps the selected row in view.
//
// Any number of model announcements fold into one refresh per event-loop turn. Rows are keyed
// by target and updated in place; only rows in or near the visible part exist, so a long list
// costs no more than a short one.
class SwitcherListBody final : public QWidget {
    Q_OBJECT
public:
    // The caption line above a section: the lane's symbol and the section's caption.
    class Caption final : public QWidget {
    public:
        explicit Caption(QWidget* parent = nullptr);
        void setSection(Lane lane, const std::string& caption);
        Lane lane() const { return lane_; }
        const QString& text() const { return text_; }
        // Captions may wrap, so their height follows the width.
        int heightFor(int width) const;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        Lane lane_ = Lane::recent;
        QString text_;
    };

    explicit SwitcherListBody(SwitcherViewModel& model, QWidget* parent = nullptr);
    ~SwitcherListBody() override;

    // Applies the model now instead of at the next event-loop turn.
    void refreshNow();

    // The row of a listed item while it exists (in or near view), or null.
    ListRow* row(const SwitcherTarget& target) const;
    // Its wrapper, which takes the clicks and hover.
    SwitcherItemInteraction* item(const SwitcherTarget& target) const;
    // The rows that exist now, top to bottom.
    std::vector<ListRow*> rows() const;
    // The captions, top to bottom.
    std::vector<const Caption*> captions() const;
    // Where an item's row sits in the scrolled content, whether or not it exists now; empty
    // when the item is not listed.
    QRect rowRect(const SwitcherTarget& target) const;
    QScrollArea* scrollArea() const { return scroll_; }
    int contentHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Parts;
    void refresh();
    void place();
    void materialize();
    void revealPending();

    SwitcherViewModel& model_;
    std::unique_ptr<Parts> parts_;
    QScrollArea* scroll_ = nullptr;
    // Last, so that the subscription ends before the rest goes.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
