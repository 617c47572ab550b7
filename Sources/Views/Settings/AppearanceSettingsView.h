#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ferrow {

class AppearanceSettingsModel;

// The Appearance pane: the style cards, size, number keys and light or dark appearance; the
// window highlight's two switches and colour; and whether window previews may use Screen
// Recording. Controls are made once and set again on each refresh, so an open picker, the focus
// and the scroll position stay. Each time the pane is shown, and each time its window becomes
// active again, it has the model read the settings file and the grant again.
class AppearanceSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit AppearanceSettingsView(AppearanceSettingsModel& model, QWidget* parent = nullptr);
    ~AppearanceSettingsView() override;

    AppearanceSettingsModel& model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parts;

    void buildStyleSection(QVBoxLayout& form);
    void buildHighlightSection(QVBoxLayout& form);
    void buildPreviewsSection(QVBoxLayout& form);
    void refresh();
    void refreshPreviews();

    AppearanceSettingsModel& model_;
    QPointer<QWidget> watchedWindow_;
    std::unique_ptr<Parts> parts_;
};

} // namespace ferrow
