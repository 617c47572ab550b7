#pragma once

#include <QWidget>

#include <memory>
#include <vector>

namespace ferrow {

class LearningConfirmation;
class LearningHabitRow;
class LearningSettingsModel;

// The Learning pane: a note that what is learned stays on this computer, the three learning
// switches, this week's accuracy with its meter, the learned habits with a way to forget each,
// and forgetting everything behind a confirmation sheet. Every value comes from the model and
// is read again at each refresh; habit rows are kept by pair across refreshes.
class LearningSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit LearningSettingsView(LearningSettingsModel& model, QWidget* parent = nullptr);
    ~LearningSettingsView() override;

    // True while the sheet is open; the sheet, or none.
    bool confirmsForgetting() const;
    LearningConfirmation* forgetSheet() const;
    // The rows in list order.
    std::vector<LearningHabitRow*> rows() const;

protected:
    // The names of the installed apps are asked for each time the pane comes on screen.
    void showEvent(QShowEvent* event) override;

private:
    struct Parts;

    void refresh();
    void refreshWeek();
    // Keeps each row by its pair, in list order.
    void refreshHabits();
    void openForgetSheet();
    void closeForgetSheet();

    LearningSettingsModel& model_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
