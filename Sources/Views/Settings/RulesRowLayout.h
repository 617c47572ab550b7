#pragma once

class QHBoxLayout;
class QWidget;

namespace palem {
class PanelLabel;
}

namespace ferrow {

// What the Rules pane's two rows share: an app's icon, then a line over a subdued caption, then
// at least 8 px before the row's control, all at the row's spacing.
struct RulesRowLayout {
    static constexpr int spacing = 10;
    static constexpr double iconSize = 28;

    // A horizontal stack without margins at the rows' spacing, on `owner` when given.
    static QHBoxLayout* row(QWidget* owner);
    // The caption line: the caption font in the subdued colour.
    static palem::PanelLabel* caption(QWidget* parent);
    // Adds the icon, the two lines and the gap to `row`.
    static void addAppLines(QHBoxLayout& row, QWidget* icon, QWidget* line, QWidget* caption);
};

} // namespace ferrow
