#pragma once

#include "PalemDesign/Environment/AppearanceKind.h"

#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include <functional>
#include <optional>

class QWidget;

namespace palem {

// The application's appearance setting.
enum class AppearanceMode { system, light, dark };

// Applies one Fusion palette app-wide, light or dark. Qt has no colour-scheme interface, so the
// desktop portal's "color-scheme" tells the system's appearance (1 is dark); without an answer
// the platform's own window colour is judged by its lightness. System mode follows it.
class Appearance : public QObject {
    Q_OBJECT
public:
    // The portal's colour-scheme value, or nothing when the portal does not answer.
    using SchemeReader = std::function<std::optional<unsigned>()>;

    // Reads the portal over the session bus and follows its changes.
    Appearance();
    // Reads through the given function; tests hand in their own.
    explicit Appearance(SchemeReader reader);
    ~Appearance() override;

    // The service that views ask for the application's appearance; null when none was made.
    static Appearance* current();

    void setMode(AppearanceMode mode);
    AppearanceMode mode() const { return mode_; }
    AppearanceKind kind() const { return kind_; }
    // The desktop's own appearance, whatever the mode: what the portal says, else the platform's
    // window colour. Things drawn on the desktop's surfaces (the tray) follow it.
    AppearanceKind systemKind() const { return systemKind_; }
    // Reads the system's appearance again; the application's follows in system mode.
    void refresh();

    static QPalette palette(AppearanceKind kind);
    // The appearance a widget draws in: the nearest ancestor's forced one, else the
    // application's (the service's, or the lightness of the application palette).
    static AppearanceKind of(const QWidget& widget);
    // Forces a window (and everything inside) to one appearance; no kind follows the
    // application again.
    static void force(QWidget& widget, std::optional<AppearanceKind> kind);
    static AppearanceKind judge(const QPalette& palette);

signals:
    void kindChanged(palem::AppearanceKind kind);
    void systemKindChanged(palem::AppearanceKind kind);

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readSystem();
    void apply();

    SchemeReader reader_;
    QPalette platformPalette_;
    AppearanceMode mode_ = AppearanceMode::system;
    AppearanceKind kind_ = AppearanceKind::light;
    AppearanceKind systemKind_ = AppearanceKind::light;
};

} // namespace palem
