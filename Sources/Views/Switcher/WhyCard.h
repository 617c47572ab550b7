#pragma once

#include "Engine/Switcher/WhyExplanation.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

namespace palem {
class PanelLabel;
} // namespace palem

namespace ferrow {

class SettingsMeterBar;

// Why a suggestion stands in the likely-next lane: how often the person went from the current
// app to the suggested one, as a sentence and a meter, with a way to make the habit a rule and
// one to stop the suggestion. It holds no state beyond what it shows.
class WhyView final : public QWidget {
    Q_OBJECT
public:
    WhyView(WhyExplanation explanation, std::function<void()> onBlock,
            std::function<void()> onMakeRule, QWidget* parent = nullptr);

    // Updated in place while the card stays up.
    void setExplanation(const WhyExplanation& explanation);
    const WhyExplanation& explanation() const { return explanation_; }

    QPushButton* makeRuleButton() const { return makeRule_; }
    QPushButton* blockButton() const { return block_; }
    SettingsMeterBar* meter() const { return meter_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshSentence();

    WhyExplanation explanation_;
    std::function<void()> onBlock_;
    std::function<void()> onMakeRule_;
    palem::PanelLabel* title_ = nullptr;
    palem::PanelLabel* sentence_ = nullptr;
    SettingsMeterBar* meter_ = nullptr;
    QPushButton* makeRule_ = nullptr;
    QPushButton* block_ = nullptr;
};

} // namespace ferrow
