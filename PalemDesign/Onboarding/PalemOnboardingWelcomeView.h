#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace palem {

class PalemOnboardingHeroSymbol;

// A ready-made greeting page: a large symbol springing up, then "Welcome to" the app's name and
// a subtitle fading in.
class PalemOnboardingWelcomeView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 64;

    PalemOnboardingWelcomeView(QString appName, std::string icon, QString subtitle,
                               std::optional<std::vector<QColor>> iconGradient = std::nullopt,
                               QWidget* parent = nullptr);

    QString title() const;
    PalemOnboardingHeroSymbol* symbol() const { return symbol_; }

private:
    PalemOnboardingHeroSymbol* symbol_;
    QString appName_;
};

} // namespace palem
