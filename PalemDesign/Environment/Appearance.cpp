/*
 * Decides whether the application looks light or dark and applies the matching palette. readSystem
 * works out the desktop's kind from the reader or, failing that, from the saved platform palette;
 * apply combines it with the mode and sets style and palette. Both run at construction, on setMode
 * and on refresh, which the portal's change signal triggers. Widgets get their answer from of(),
 * which lets a kind forced on an ancestor win over the application's.
 */
#include "PalemDesign/Environment/Appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace palem {
namespace {

constexpr char appearanceProperty[] = "palemAppearance";
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

Appearance* currentAppearance = nullptr;

// Asks the portal with one blocking call. A missing bus, an error or timeout, an empty reply or a
// value that is not a number all give nullopt, which sends readSystem to the platform palette
// instead.
std::optional<unsigned> readPortalScheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, "Read");
    call << appearanceGroup << schemeKey;
    // A desktop without a portal must not hold up the first window for long.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    // The portal wraps the value in a variant, older ones twice.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    bool isNumber = false;
    const unsigned scheme = value.toUInt(&isNumber);
    return isNumber ? std::optional(scheme) : std::nullopt;
}

QPalette darkPalette() {
    const QColor window(43, 43, 45);
    const QColor base(30, 30, 31);
    const QColor text(245, 245, 247);
    const QColor button(58, 58, 60);
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(50, 50, 52));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(58, 58, 60));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(64, 156, 255));
    palette.setColor(QPalette::LinkVisited, QColor(191, 90, 242));
    palette.setColor(QPalette::PlaceholderText, QColor(152, 152, 157));
    palette.setColor(QPalette::Light, QColor(80, 80, 82));
    palette.setColor(QPalette::Midlight, QColor(66, 66, 68));
    palette.setColor(QPalette::Mid, QColor(36, 36, 38));
    palette.setColor(QPalette::Dark, QColor(24, 24, 25));
    palette.setColor(QPalette::Shadow, Qt::black);
    const QColor disabledText(120, 120, 124);
    // The palette constructor fills every colour group, and setColor without a group does too, so
    // the disabled shades must be set after the general ones or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 72));
    return palette;
}

QPalette lightPalette() {
    // This style instance exists just to supply its standard palette and is freed on return. If
    // the factory has no Fusion style, a palette derived from white takes its place.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion ? fusion->standardPalette() : QPalette(Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    return palette;
}

} // namespace

// The delegated constructor has already read and applied the scheme before the bus signal is
// connected. The SLOT text is matched at run time, so it must stay in step with the declaration of
// portalSettingChanged.
Appearance::Appearance() : Appearance(readPortalScheme) {
    QDBusConnection::sessionBus().connect(
        portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
}

Appearance::Appearance(SchemeReader reader)
    : reader_(std::move(reader)), platformPalette_(QApplication::palette()) {
    currentAppearance = this;
    readSystem();
    apply();
}

Appearance::~Appearance() {
    // The newest instance is the current one, so an older one that is destroyed later must not
    // clear the pointer.
    if (currentAppearance == this)
        currentAppearance = nullptr;
}

Appearance* Appearance::current() {
    return currentAppearance;
}

void Appearance::setMode(AppearanceMode mode) {
    mode_ = mode;
    if (mode_ == AppearanceMode::system)
        readSystem();
    apply();
}

void Appearance::refresh() {
    // The system kind is renewed in every mode, so systemKindChanged still reaches its listeners
    // while a fixed light or dark mode leaves the palette alone.
    readSystem();
    if (mode_ == AppearanceMode::system)
        apply();
}

void Appearance::readSystem() {
    const std::optional<unsigned> scheme = reader_ ? reader_() : std::nullopt;
    // Only 1 means dark: a scheme of 0 or 2 gives light, and no answer at all goes to the
    // lightness of the platform palette.
    const AppearanceKind kind = scheme
                                    ? (*scheme == 1 ? AppearanceKind::dark : AppearanceKind::light)
                                    : judge(platformPalette_);
    // The new kind is stored before the signal goes out, so a slot that calls systemKind() sees
    // it. In system mode kind() still holds the old value at that moment, because apply runs
    // afterwards.
    const bool changed = kind != systemKind_;
    systemKind_ = kind;
    if (changed)
        emit systemKindChanged(kind);
}

void Appearance::portalSettingChanged(const QString& group, const QString& key,
                                      const QDBusVariant&) {
    if (group == appearanceGroup && key == schemeKey)
        refresh();
}

void Appearance::apply() {
    AppearanceKind kind = AppearanceKind::light;
    switch (mode_) {
    case AppearanceMode::light:
        break;
    case AppearanceMode::dark:
        kind = AppearanceKind::dark;
        break;
    case AppearanceMode::system:
        kind = systemKind_;
        break;
    }
    // Setting a style repolishes every widget, so it is skipped when Fusion is already active. It
    // comes before the palette so that the palette set next is the one that stands.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette(kind));
    const bool changed = kind != kind_;
    kind_ = kind;
    if (changed)
        emit kindChanged(kind);
}

QPalette Appearance::palette(AppearanceKind kind) {
    static const QPalette light = lightPalette();
    static const QPalette dark = darkPalette();
    return kind == AppearanceKind::dark ? dark : light;
}

AppearanceKind Appearance::of(const QWidget& widget) {
    for (const QWidget* ancestor = &widget; ancestor; ancestor = ancestor->parentWidget()) {
        // Asked on every paint, up every widget's ancestry: a widget without dynamic properties,
        // almost every one, is passed over without searching its class's declared properties.
        if (ancestor->dynamicPropertyNames().isEmpty())
            continue;
        const QVariant forced = ancestor->property(appearanceProperty);
        if (forced.isValid())
            return forced.toInt() == 1 ? AppearanceKind::dark : AppearanceKind::light;
    }
    if (currentAppearance)
        return currentAppearance->kind();
    return judge(QApplication::palette());
}

void Appearance::force(QWidget& widget, std::optional<AppearanceKind> kind) {
    if (!kind) {
        // An invalid QVariant removes the dynamic property, so of() passes this widget by and
        // looks further up. The empty palette likewise lets the widget inherit its colours again.
        widget.setProperty(appearanceProperty, QVariant());
        widget.setPalette(QPalette());
        return;
    }
    widget.setProperty(appearanceProperty, *kind == AppearanceKind::dark ? 1 : 0);
    widget.setPalette(palette(*kind));
}

AppearanceKind Appearance::judge(const QPalette& palette) {
    // The dark palette's window (43, 43, 45) has a lightness of about 0.17 and counts as dark; a
    // value of exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? AppearanceKind::dark
                                                              : AppearanceKind::light;
}

} // namespace palem
