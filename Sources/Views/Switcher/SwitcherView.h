#pragma once

#include "Engine/Switcher/SwitcherViewModel.h"

#include "Views/Shared/QueuedRefresh.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace palem {
class PalemBanner;
class PalemKeyHintBar;
class PanelLabel;
class PanelSymbol;
} // namespace palem

namespace ferrow {

class SwitcherHeader;
class SwitcherLanesBody;
class SwitcherListBody;
class WhyView;

// What the panel shows when the layout has no item: the texts follow the session's state, not
// the query, so a sticky panel says "No Matches" even before anything is typed.
class SwitcherEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit SwitcherEmptyState(QWidget* parent = nullptr);
    void setSticky(bool sticky);
    QString title() const;
    QString detail() const;
    std::string symbol() const;

private:
    std::optional<bool> sticky_;
    palem::PanelSymbol* symbol_;
    palem::PanelLabel* title_;
    palem::PanelLabel* detail_;
};

// The whole content of a switcher panel, top to bottom: the header, an optional banner, the
// body (the empty state, the list, or the lanes or grid), an optional why card and the key-hint
// footer. It decides the panel's width; its height follows from the content. Its buttons act
// through the model; it calls nothing on the session itself.
//
// Any number of model announcements fold into one refresh per event-loop turn; parts are kept
// and updated in place, never rebuilt.
class SwitcherView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;
    // Lanes are never narrower than this unless the display's limit is.
    static constexpr double lanesMinWidth = 520;
    // Narrower panels take the footer's short lead text.
    static constexpr double compactFooterBelow = 900;

    explicit SwitcherView(SwitcherViewModel& model, QWidget* parent = nullptr);
    ~SwitcherView() override;

    // The panel's width for the model as it is now.
    static double panelWidth(const SwitcherViewModel& model);

    // Applies the model now instead of at the next event-loop turn.
    void refreshNow();
    // Applies a refresh still waiting for its turn, so a measurement right after a change sees
    // it; nothing when there is none.
    void applyPendingRefresh();

    SwitcherHeader* header() const { return header_; }
    // Null while there is none.
    palem::PalemBanner* banner() const;
    WhyView* whyCard() const;
    // The body shown now: the empty state, the list body or the lanes body.
    QWidget* body() const { return body_; }
    palem::PalemKeyHintBar* footer() const { return footer_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Border;

    void refresh();
    void refreshBanner();
    void refreshBody();
    void refreshWhy();
    void refreshFooter(double width);
    void refreshTint();

    SwitcherViewModel& model_;
    SwitcherHeader* header_ = nullptr;
    palem::PalemBanner* banner_ = nullptr;
    std::optional<SwitcherViewModel::Banner> bannerKind_;
    SwitcherEmptyState* empty_ = nullptr;
    SwitcherListBody* list_ = nullptr;
    SwitcherLanesBody* lanes_ = nullptr;
    QWidget* body_ = nullptr;
    WhyView* why_ = nullptr;
    palem::PalemKeyHintBar* footer_ = nullptr;
    Border* border_ = nullptr;
    std::optional<std::string> footerLead_;
    std::vector<palem::KeyHint> hints_;
    // Last, so that the subscription ends before the rest goes.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
