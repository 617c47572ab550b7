#pragma once

class QVBoxLayout;
class QWidget;

namespace ferrow {

// A titled group of controls on a bordered card, with an optional footnote under it, added to a
// pane's form; a section may go without a header. Answers the section; `content` is the card's
// layout for the controls.
QWidget* addSettingsSection(QVBoxLayout& form, QWidget& owner, QWidget* header,
                            QVBoxLayout*& content, QWidget* footer = nullptr);

} // namespace ferrow
