#pragma once

#include "PalemDesign/About/PalemGradientSweep.h"

#include <QColor>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

namespace palem {

class PalemLink;
class PanelLabel;

// How the about hero moves.
struct PalemAboutHeroMotion {
    // Asked as the hero comes on screen; none: motion is not reduced.
    std::function<bool()> reduceMotion = nullptr;
    // None: the steady clock.
    PalemGradientSweep::Clock clock = nullptr;
};

// The coloured header of an about page: icon, name, version line, tagline and the maker's block,
// white on a linear gradient that drifts back and forth while it is on screen. Reduce Motion,
// read once as it comes on screen, keeps the gradient still from corner to corner.
class PalemAboutHero final : public QWidget {
    Q_OBJECT

public:
    static constexpr double sweepSeconds = 6;

    // The texts are shown as given; the hero takes `icon` and frames it.
    PalemAboutHero(const QString& appName, const QString& versionLine, const QString& tagline,
                   std::vector<QColor> gradientColors, QWidget* icon,
                   PalemAboutHeroMotion motion = {}, QWidget* parent = nullptr);
    ~PalemAboutHero() override;

    // The gradient's axis in unit coordinates of the hero.
    QPointF gradientStart() const;
    QPointF gradientEnd() const;
    PalemGradientSweep& sweep() { return sweep_; }
    // None when the maker's address does not parse.
    PalemLink* makerLink() const { return makerLink_; }

signals:
    // The maker's link was clicked: the caller opens it.
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeMakerBlock();

    std::vector<QColor> gradientColors_;
    std::function<bool()> reduceMotion_;
    PalemGradientSweep sweep_;
    PalemLink* makerLink_ = nullptr;
    PanelLabel* tagline_ = nullptr;
};

} // namespace palem
