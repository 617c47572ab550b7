#pragma once

#include <QWidget>

#include <memory>

namespace palem {
class PalemAppPickerSheet;
}

namespace ferrow {

class OrderSettingsModel;

// The Order pane's pinned apps: one row per pin, in order, with its number, icon and name, the
// controls to move it up or down and to unpin it; and the button that opens the app picker with
// the pins ticked, whose Done pins what was ticked. Rows are kept by bundle identifier across
// refreshes. Each time the section is shown, the installed apps are listed again; an open picker
// shows them once they are.
class OrderPinsSection final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the section.
    explicit OrderPinsSection(OrderSettingsModel& model, QWidget* parent = nullptr);
    ~OrderPinsSection() override;

    // "Pin an App…": the picker over the installed and pinned apps, the pins ticked.
    void openPicker();
    // The open picker, while there is one.
    palem::PalemAppPickerSheet* picker() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Parts;

    void refresh();

    OrderSettingsModel& model_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
