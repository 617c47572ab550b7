#pragma once

#include <QIcon>
#include <QUrl>
#include <QWidget>

namespace palem {

class PanelLabel;

// A self-contained about page that fills its window: icon, name, the version line, a
// description and the maker's block, centred. The application object stands in for the main
// bundle: its "CFBundleShortVersionString" and "CFBundleVersion" properties give the version,
// read again each time the page is shown.
class PalemAboutView final : public QWidget {
    Q_OBJECT

public:
    // No icon: the application's own; the row is left out when neither exists.
    PalemAboutView(const QString& appName, const QString& appDescription, QIcon appIcon = {},
                   QWidget* parent = nullptr);

    // "Version <short version> (<build number>)", with 1.0.0 and 1 for values missing or not
    // text.
    static QString versionLine();

signals:
    // The maker's link was clicked: the caller opens it.
    void linkActivated(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PanelLabel* version_ = nullptr;
    PanelLabel* description_ = nullptr;
};

} // namespace palem
