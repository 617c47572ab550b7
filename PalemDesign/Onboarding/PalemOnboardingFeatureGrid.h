#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QVariantAnimation;

namespace palem {

// One feature to advertise: a system symbol, a short name and a line or two about it.
struct PalemOnboardingFeature {
    std::string icon;
    QString title;
    QString subtitle;
};

// One card of the grid; it fades in while rising 10 px into place, `index` x 80 ms after it
// first appears, and does not play again once it has.
class PalemOnboardingFeatureCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 20;
    static constexpr int entryRise = 10;
    static constexpr int entryMilliseconds = 350;
    static constexpr int staggerMilliseconds = 80;
    static constexpr int subtitleLineLimit = 2;

    PalemOnboardingFeatureCard(PalemOnboardingFeature feature, int index,
                               QWidget* parent = nullptr);
    ~PalemOnboardingFeatureCard() override;

    const PalemOnboardingFeature& feature() const { return feature_; }
    // 0 before the entry, 1 once it has played.
    double entryProgress() const { return progress_; }
    // The subtitle as drawn at a width: at most two lines, the last elided.
    QStringList subtitleLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int titleHeight(int textWidth) const;

    PalemOnboardingFeature feature_;
    int index_;
    bool entered_ = false;
    double progress_ = 0;
    std::unique_ptr<QVariantAnimation> entry_;
};

// A heading over a two-column grid of feature cards, in a vertical scroll area.
class PalemOnboardingFeatureGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnCount = 2;

    PalemOnboardingFeatureGrid(QString heading, std::vector<PalemOnboardingFeature> features,
                               QWidget* parent = nullptr);

    const std::vector<PalemOnboardingFeatureCard*>& cards() const { return cards_; }

private:
    std::vector<PalemOnboardingFeatureCard*> cards_;
};

} // namespace palem
