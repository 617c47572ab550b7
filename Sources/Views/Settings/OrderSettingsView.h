#pragma once

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ferrow {

class OrderPinsSection;
class OrderSettingsModel;

// The Order pane: the arrange mode, the first stop and the likely-next count with their notes;
// the pinned apps in their order; and how long a visit must last to count as previous. Controls
// are made once and set again on each refresh, so an open picker and the focus stay.
class OrderSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit OrderSettingsView(OrderSettingsModel& model, QWidget* parent = nullptr);
    ~OrderSettingsView() override;

    OrderPinsSection& pins() const;

private:
    struct Parts;

    void buildOrderSection(QVBoxLayout& form);
    void buildFineTuningSection(QVBoxLayout& form);
    void refresh();

    OrderSettingsModel& model_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
