#pragma once

#include "Models/SwitcherLayout.h"

#include "Views/Shared/QueuedRefresh.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QScrollArea;

namespace ferrow {

class SwitcherItemInteraction;
class SwitcherViewModel;

// The icons style's line under the tiles: the selected item's app name, then its title.
class SwitcherSelectionLine final : public QWidget {
public:
    explicit SwitcherSelectionLine(QWidget* parent = nullptr);

    void setItem(const std::string& name, const std::string& title);
    const std::string& name() const { return name_; }
    const std::string& title() const { return title_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    std::string title_;
};

// The previews and icons styles' body: one lane per non-empty section side by side, or, when
// the lanes do not fit the panel's width, a scrolling grid of all tiles. In the icons style a
// line under the tiles names the selected item.
//
// Any number of model announcements fold into one refresh per event-loop turn. Tiles are kept
// by target and updated in place; only the tiles of grid rows in view exist.
class SwitcherLanesBody final : public QWidget {
public:
    explicit SwitcherLanesBody(SwitcherViewModel& model, QWidget* parent = nullptr);
    ~SwitcherLanesBody() override;

    // Applies the model now instead of at the next event-loop turn.
    void refreshNow();

    bool showsLanes() const { return showsLanes_; }
    // The wrapper of a tile that exists now, or null. A target shown twice answers its first.
    SwitcherItemInteraction* tile(const SwitcherTarget& target) const;
    // The grid's scroll view; hidden while lanes are shown.
    QScrollArea* gridScrollArea() const { return scroll_; }
    // Null unless the icons style has a selected item.
    SwitcherSelectionLine* selectionLine() const;

private:
    class LanesRow;
    class GridContent;

    void refresh();
    void followSelection();

    SwitcherViewModel& model_;
    LanesRow* row_ = nullptr;
    GridContent* grid_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SwitcherSelectionLine* line_ = nullptr;
    bool showsLanes_ = true;
    // The selection the grid last followed; none before the grid was shown.
    bool gridShown_ = false;
    std::optional<SwitcherTarget> followedTarget_;
    // Last, so that the subscription ends before the rest goes.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
