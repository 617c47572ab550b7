#pragma once

#include "Foundation/Subject.h"
#include "Models/SwitcherLayout.h"

#include "Views/Shared/QueuedRefresh.h"

#include <QString>
#include <QWidget>

#include <string>

class QHBoxLayout;
class QLineEdit;

namespace ferrow {

class AppIconView;
class PanelLabel;
class SwitcherViewModel;

// A small accent capsule: a system symbol and a text, fixed to its ideal size.
class ChipLabel : public QWidget {
    Q_OBJECT
public:
    ChipLabel(std::string systemImage, QString text, QWidget* parent = nullptr);

    void setContent(std::string systemImage, QString text);
    const std::string& systemImage() const { return systemImage_; }
    const QString& text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string systemImage_;
    QString text_;
};

// How the list is ordered: the arrangement's name, or a rule's caption.
class ModeChip final : public ChipLabel {
    Q_OBJECT
public:
    explicit ModeChip(const OrderMode& mode, QWidget* parent = nullptr);
    void setMode(const OrderMode& mode);
};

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
    void scheduleRefresh();
    void refresh();
    void buildSearchForm();
    void refreshFromForm();
    void refreshSearchForm();

    SwitcherViewModel& model_;
    QWidget* fromForm_ = nullptr;
    PanelLabel* fromLabel_ = nullptr;
    AppIconView* fromIcon_ = nullptr;
    PanelLabel* fromName_ = nullptr;
    PanelLabel* fromTitle_ = nullptr;
    ModeChip* modeChip_ = nullptr;
    QWidget* searchForm_ = nullptr;
    QLineEdit* field_ = nullptr;
    PanelLabel* resultCount_ = nullptr;
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
    bool searching_ = false;
    platform::AnyCancellable subscription_;
};

} // namespace ferrow
