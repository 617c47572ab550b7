#pragma once

#include "Models/SwitcherLayout.h"

#include <QWidget>

#include <string_view>

namespace palem {
class DynamicColor;
}

namespace ferrow {

// The caption above a lane: its symbol and the section's caption text, 18 points tall.
class LaneCaption final : public QWidget {
public:
    explicit LaneCaption(LaneSection section, QWidget* parent = nullptr);

    // Updated in place; repaints only when the lane or caption changed.
    void setSection(const LaneSection& section);
    Lane lane() const { return lane_; }
    const std::string& caption() const { return caption_; }

    // The system symbol of each lane, shared with the list's captions.
    static std::string_view symbol(Lane lane);
    // The accent for the likely-next lane, the subdued text colour for every other.
    static const palem::DynamicColor& color(Lane lane);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Lane lane_;
    std::string caption_;
};

} // namespace ferrow
