#pragma once

class QHBoxLayout;
class QWidget;

namespace ferrow {

class ChoicePicker;

// A picker beside its title, the title at the leading edge taking the spare width; the picker
// is named `name`, its accessibility identifier. Widgets are made in `owner`.
QHBoxLayout* titledPicker(ChoicePicker* picker, const char* name, QWidget& owner);

} // namespace ferrow
