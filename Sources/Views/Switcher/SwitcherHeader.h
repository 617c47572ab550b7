#pragma once

#include "Models/SwitcherLayout.h"

#include "Views/Shared/QueuedRefresh.h"

#include <QString>
#include <QWidget>

#include <string>

class QHBoxLayout;
class QLineEdit;

namespace palem {
class ModeChip;
class PanelLabel;
} // namespace palem

namespace ferrow {

class AppIconView;
class SwitcherViewModel;

// The strip at the top of the panel. While browsing it names where the switch started and how
// the list is ordered; in the sticky state it is the search field, with the match count and a
// "Stays open" chip. The query lives in the session: each edit of the field sets it. Return, Up,
// Down and Escape are the panel's (its key filter offers them to the session first); everything
// else types into the field.
class SwitcherHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 38;

    explicit SwitcherHeader(SwitcherViewModel& model, QWidget* parent = nullptr);
    ~SwitcherHeader() override;

    // Applies the model now instead of at the next event-loop turn.
    void refreshNow();

    bool showsSearch() const;
    // Null until the session first turns sticky.
    QLineEdit* searchField() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void buildSearchForm();
    void refreshFromForm();
    void refreshSearchForm();

    SwitcherViewModel& model_;
    QWidget* fromForm_ = nullptr;
    palem::PanelLabel* fromLabel_ = nullptr;
    AppIconView* fromIcon_ = nullptr;
    palem::PanelLabel* fromName_ = nullptr;
    palem::PanelLabel* fromTitle_ = nullptr;
    palem::ModeChip* modeChip_ = nullptr;
    QWidget* searchForm_ = nullptr;
    QLineEdit* field_ = nullptr;
    palem::PanelLabel* resultCount_ = nullptr;
    bool searching_ = false;
    // Last, so that the subscription ends before the rest goes.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
