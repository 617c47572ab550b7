#pragma once

#include <QString>
#include <QWidget>

namespace palem {

class PalemOnboardingHeroSymbol;

// A ready-made closing page: a large green check mark springing up, then "You’re All Set!" and
// a hint fading in.
class PalemOnboardingCompleteView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 56;

    explicit PalemOnboardingCompleteView(QString hint, QWidget* parent = nullptr);

    PalemOnboardingHeroSymbol* symbol() const { return symbol_; }

private:
    PalemOnboardingHeroSymbol* symbol_;
};

} // namespace palem
