/*
 * Joins a state, a tray and a menu factory: update stores the state in host_, and redraw paints
 * that stored state into the tray's icon. Redraw also runs alone when the desktop's appearance or
 * the application palette changes, since the label's colour is fixed in the icon's pixmaps. A
 * click takes another path: the tray calls clicked, which runs the owner's callback, asks for a
 * menu and blocks until it closes.
 */
#include "Views/MenuBar/StatusItemController.h"

#include "Foundation/Log.h"
#include "PalemDesign/Environment/Appearance.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ferrow {
namespace {

constexpr double minimumLabelWidth = 22;
constexpr double itemPadding = 8;
constexpr double itemHeight = 22;

const platform::Log& log() {
    static const platform::Log instance("com.ferrow.app", "StatusItem");
    return instance;
}

// The filter sees events for every object of the application, so it checks that the target is qApp
// itself; returning false lets the event carry on to its receiver.
class PaletteWatch final : public QObject {
public:
    explicit PaletteWatch(std::function<void()> changed) : changed_(std::move(changed)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

// The tray belongs to the desktop, so the label takes the desktop's appearance, not the one the
// app's setting forces.
palem::AppearanceKind trayAppearance() {
    if (const auto* appearance = palem::Appearance::current())
        return appearance->systemKind();
    return palem::Appearance::judge(QGuiApplication::palette());
}

} // namespace

StatusItemController::StatusItemController(std::unique_ptr<StatusTray> tray,
                                           std::function<void()> onClick, MenuProvider menuProvider)
    : statusItem_(std::move(tray)), host_(MenuBarIconState::on), onClick_(std::move(onClick)),
      menuProvider_(std::move(menuProvider)),
      paletteWatch_(std::make_unique<PaletteWatch>([this] { redraw(); })) {
    // paletteWatch_ is the connection's context and is declared after the tray and the label, so
    // it is destroyed before them and no redraw can reach them afterwards.
    if (auto* appearance = palem::Appearance::current())
        QObject::connect(appearance, &palem::Appearance::systemKindChanged, paletteWatch_.get(),
                         [this] { redraw(); });
    configureButton();
    update(MenuBarIconState::on);
    if (!statusItem_->isAvailable())
        log().info("no system tray is available; Ferrow runs without its status item");
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::configureButton() {
    statusItem_->setIdentifier(QStringLiteral("menubar.ferrow"));
    statusItem_->setClickHandler([this] { clicked(); });
}

double StatusItemController::length(MenuBarIconState state) {
    // A label without a badge gives max(22, 24) + 8 = 32, one with a badge 36 + 8 = 44.
    return std::max(minimumLabelWidth, MenuBarLabel::fittingSize(state).width()) + itemPadding;
}

QPixmap StatusItemController::itemImage(MenuBarIconState state, const QColor& color,
                                        qreal devicePixelRatio) {
    const QSizeF size(length(state), itemHeight);
    QPixmap image(QSize(std::ceil(size.width() * devicePixelRatio),
                        std::ceil(size.height() * devicePixelRatio)));
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QSizeF label = MenuBarLabel::fittingSize(state);
    // Splits the spare room evenly: without a badge, (32 - 24) / 2 = 4 across and (22 - 20) / 2 =
    // 1 down.
    painter.translate((size.width() - label.width()) / 2, (size.height() - label.height()) / 2);
    MenuBarLabel::paint(painter, state, color);
    return image;
}

void StatusItemController::update(MenuBarIconState state) {
    // Must come before redraw, which reads the state back from host_.
    host_.setState(state);
    length_ = length(state);
    redraw();
    statusItem_->setToolTip(MenuBarLabel::text(state));
}

void StatusItemController::redraw() {
    const QColor color = palem::Appearance::palette(trayAppearance()).color(QPalette::WindowText);
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(itemImage(host_.state(), color, ratio));
    statusItem_->setIcon(icon);
}

void StatusItemController::clicked() {
    if (menuOpen_)
        return;
    // Runs before the menu is built, so that what it changes can show in that menu.
    if (onClick_)
        onClick_();
    std::unique_ptr<QMenu> menu = menuProvider_ ? menuProvider_() : nullptr;
    if (!menu)
        return;
    // popUp returns once the menu has closed, and a click delivered meanwhile re-enters this
    // method; the flag turns it away.
    menuOpen_ = true;
    statusItem_->popUp(*menu);
    menuOpen_ = false;
}

} // namespace ferrow
