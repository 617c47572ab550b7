#pragma once

#include <QWidget>

namespace palem {
class PalemAboutHero;
}

namespace ferrow {

class AboutSettingsModel;

// The About pane: the product's header on its drifting gradient, the two link tiles and the
// copyright line, in a scroll view for short windows. Its texts never change, so it has nothing
// to refresh; every link goes out through the model.
class AboutSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit AboutSettingsView(AboutSettingsModel& model, QWidget* parent = nullptr);

    AboutSettingsModel& model() const { return model_; }
    palem::PalemAboutHero& hero() const { return *hero_; }

private:
    QWidget* makeLinkRow(QWidget& parent);

    AboutSettingsModel& model_;
    palem::PalemAboutHero* hero_;
};

} // namespace ferrow
