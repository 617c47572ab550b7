/*
 * Presents a fixed list of features as a grid. The constructor hands the list from features() to
 * the grid and reuses the grid's title string as the accessible name. No model is involved, so
 * nothing is refreshed after construction.
 */
#include "Views/Onboarding/OnboardingFeaturesView.h"

#include <QVBoxLayout>

namespace ferrow {

// The tab feature names no file manager: this desktop's has no tabs that Ferrow reads.
const std::vector<palem::PalemOnboardingFeature>& OnboardingFeaturesView::features() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Each entry gives a symbol name, a title and a sentence, in that order.
    static const std::vector<palem::PalemOnboardingFeature> list{
        {"macwindow.on.rectangle", QStringLiteral("Every Window"),
         QStringLiteral("Windows, not only apps. Minimised and hidden ones too.")},
        {"magnifyingglass", QStringLiteral("Type to Find"),
         QStringLiteral("Press / and type a few letters of any window or tab.")},
        {"sparkles", QStringLiteral("Likely Next"),
         QStringLiteral("Learns where you go from each app and offers it, with the reason.")},
        {"list.bullet.indent", QStringLiteral("Rules per App"),
         QStringLiteral("A different order while you are in one particular app.")},
        {"rectangle.stack", QStringLiteral("Tabs When You Want"),
         QStringLiteral("Browser and Terminal tabs, a few at a time.")},
        {"shield", QStringLiteral("Private"),
         QStringLiteral("What it learns stays on this computer. Works without Screen "
                        "Recording.")},
    };
    return list;
}

OnboardingFeaturesView::OnboardingFeaturesView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("onboarding.features"));
    auto* stack = new QVBoxLayout(this);
    // Without this the layout would add the style's default margins around the grid.
    stack->setContentsMargins(0, 0, 0, 0);
    grid_ =
        new palem::PalemOnboardingFeatureGrid(QStringLiteral("What Ferrow Does"), features(), this);
    stack->addWidget(grid_);
    setAccessibleName(QStringLiteral("What Ferrow Does"));
}

} // namespace ferrow
