/*
 * Joins a track and a typed label around one number. What either child reports goes through
 * userChanged(), which writes it back to both and emits edited only for a real change; a value
 * from outside takes refresh() alone and emits nothing.
 */
#include "PalemDesign/Components/PalemSlider.h"

#include "PalemDesign/Components/PalemSliderLabel.h"
#include "PalemDesign/Components/PalemSliderTrack.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QHBoxLayout>

namespace palem {

PalemSlider::PalemSlider(double value, Configuration configuration, QWidget* parent)
    : QWidget(parent), scale_(configuration.lower, configuration.upper, configuration.step),
      value_(value), track_(new PalemSliderTrack(scale_, this)),
      label_(new PalemSliderLabel(
          value, scale_,
          {.suffix = configuration.suffix, .fractionDigits = configuration.fractionDigits}, this)) {
    track_->setValue(value);
    track_->setTint(std::move(configuration.tintColor));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::space8);
    row->addWidget(track_, 1, Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    connect(track_, &PalemSliderTrack::dragged, this, &PalemSlider::userChanged);
    connect(label_, &PalemSliderLabel::entered, this, &PalemSlider::userChanged);
}

void PalemSlider::refresh(double value) {
    value_ = value;
    track_->setValue(value);
    label_->setValue(value);
}

void PalemSlider::userChanged(double value) {
    const bool changed = value != value_;
    // Runs even for an equal value, so that both children show what was accepted. The signal comes
    // after it, when value() already gives the new number.
    refresh(value);
    if (changed)
        emit edited(value);
}

} // namespace palem
