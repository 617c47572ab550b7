#pragma once

#include "Views/Shared/QueuedRefresh.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace palem {
class PalemAppPickerSheet;
}

namespace ferrow {

class AppChipFlow;
class AppListModel;

// The apps of one settings list as removable chips ending in "Add App…", which opens the app
// picker with the list's apps ticked; Done applies the ticks. Each time it is shown it loads the
// catalogue. The list must outlive the view.
class AppChipsView final : public QWidget {
    Q_OBJECT

public:
    // `identifier` prefixes the chips' object names, as AppChipFlow says.
    AppChipsView(AppListModel& list, QString identifier, QWidget* parent = nullptr);
    ~AppChipsView() override;

    AppChipFlow& flow() const { return *flow_; }
    // The open picker, while there is one.
    palem::PalemAppPickerSheet* picker() const;
    void openPicker();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppListModel& list_;
    AppChipFlow* flow_;
    QPointer<palem::PalemAppPickerSheet> picker_;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
