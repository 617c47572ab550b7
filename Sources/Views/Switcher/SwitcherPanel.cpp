#include "Views/Switcher/SwitcherPanel.h"

#include "PalemDesign/Utilities/QtKeyModifiers.h"
#include "Views/Highlight/OverlayWindowSystem.h"
#include "Views/Switcher/SwitcherView.h"
#include "X11/X11Keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace ferrow {
namespace {

constexpr Qt::WindowFlags panelFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

struct QtKeyRow {
    int qtKey;
    std::uint32_t keysym;
};

// Qt's names for the keys that are not printable characters; those are their own key symbols.
constexpr std::array qtKeyTable{
    QtKeyRow{Qt::Key_Escape, XKB_KEY_Escape}, QtKeyRow{Qt::Key_Tab, XKB_KEY_Tab},
    QtKeyRow{Qt::Key_Backtab, XKB_KEY_Tab},   QtKeyRow{Qt::Key_Backspace, XKB_KEY_BackSpace},
    QtKeyRow{Qt::Key_Return, XKB_KEY_Return}, QtKeyRow{Qt::Key_Enter, XKB_KEY_KP_Enter},
    QtKeyRow{Qt::Key_Insert, XKB_KEY_Insert}, QtKeyRow{Qt::Key_Delete, XKB_KEY_Delete},
    QtKeyRow{Qt::Key_Home, XKB_KEY_Home},     QtKeyRow{Qt::Key_End, XKB_KEY_End},
    QtKeyRow{Qt::Key_Left, XKB_KEY_Left},     QtKeyRow{Qt::Key_Up, XKB_KEY_Up},
    QtKeyRow{Qt::Key_Right, XKB_KEY_Right},   QtKeyRow{Qt::Key_Down, XKB_KEY_Down},
    QtKeyRow{Qt::Key_PageUp, XKB_KEY_Prior},  QtKeyRow{Qt::Key_PageDown, XKB_KEY_Next},
    QtKeyRow{Qt::Key_F1, XKB_KEY_F1},         QtKeyRow{Qt::Key_F2, XKB_KEY_F2},
    QtKeyRow{Qt::Key_F3, XKB_KEY_F3},         QtKeyRow{Qt::Key_F4, XKB_KEY_F4},
    QtKeyRow{Qt::Key_F5, XKB_KEY_F5},         QtKeyRow{Qt::Key_F6, XKB_KEY_F6},
    QtKeyRow{Qt::Key_F7, XKB_KEY_F7},         QtKeyRow{Qt::Key_F8, XKB_KEY_F8},
    QtKeyRow{Qt::Key_F9, XKB_KEY_F9},         QtKeyRow{Qt::Key_F10, XKB_KEY_F10},
    QtKeyRow{Qt::Key_F11, XKB_KEY_F11},       QtKeyRow{Qt::Key_F12, XKB_KEY_F12},
};

std::optional<std::uint32_t> keysymOf(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return XKB_KEY_KP_0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Period:
            return XKB_KEY_KP_Decimal;
        case Qt::Key_Asterisk:
            return XKB_KEY_KP_Multiply;
        case Qt::Key_Plus:
            return XKB_KEY_KP_Add;
        case Qt::Key_Minus:
            return XKB_KEY_KP_Subtract;
        case Qt::Key_Slash:
            return XKB_KEY_KP_Divide;
        case Qt::Key_Equal:
            return XKB_KEY_KP_Equal;
        default:
            break;
        }
    }
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return static_cast<std::uint32_t>(key);
    const auto row = std::ranges::find(qtKeyTable, key, &QtKeyRow::qtKey);
    if (row == qtKeyTable.end())
        return std::nullopt;
    return row->keysym;
}

} // namespace

SwitcherPanel::SwitcherPanel() : QWidget(nullptr, panelFlags) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The spoken name, and the title by which desktop tools find the window.
    setAccessibleName(QStringLiteral("Ferrow switcher"));
    setWindowTitle(accessibleName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window manager reads the desktop and states when it maps the window: set them first.
    winId();
    OverlayWindowSystem::placeOnEveryDesktop(*this);
    // The glow outlines the window behind the panel, never the panel's tiles.
    OverlayWindowSystem::keepAboveOverlays(*this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* focus) { focusMoved(focus); });
}

void SwitcherPanel::setContent(std::unique_ptr<QWidget> content) {
    delete content_;
    content_ = content.release();
    if (content_)
        layout()->addWidget(content_);
}

void SwitcherPanel::setAllowsKey(bool allows) {
    if (allows == allowsKey_)
        return;
    allowsKey_ = allows;
    // Changed on the window alone: changing the widget's flags would make a new window.
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, !allows);
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
}

void SwitcherPanel::makeKey() {
    if (!allowsKey_)
        return;
    activateWindow();
}

void SwitcherPanel::setKeyHandler(KeyHandler handler) {
    if (keyHandler_)
        windowHandle()->removeEventFilter(this);
    keyHandler_ = std::move(handler);
    // The window sees a key press before it goes to the focused widget, and only once, where a
    // filter on the widgets would see it again for every parent it propagates to.
    if (keyHandler_)
        windowHandle()->installEventFilter(this);
}

std::optional<KeyStroke> SwitcherPanel::keyStroke(const QKeyEvent& event) {
    const auto keysym = keysymOf(event.key(), event.modifiers());
    const auto code = keysym ? platform::x11::keys::keyCode(*keysym) : std::nullopt;
    if (!code)
        return std::nullopt;
    // The design library's modifiers have the same bits.
    const ModifierSet modifiers(palem::modifiersOf(event.modifiers()).rawValue);
    return KeyStroke{.keyCode = *code, .modifiers = modifiers, .isRepeat = event.isAutoRepeat()};
}

void SwitcherPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositor nothing blends: the corners outside the content's rounded shape
    // would show black, so the window is cut to that shape.
    if (OverlayWindowSystem::isCompositing()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), SwitcherView::cornerRadius, SwitcherView::cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool SwitcherPanel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && onLayoutRequest)
        onLayoutRequest();
    return handled;
}

bool SwitcherPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle() || event->type() != QEvent::KeyPress || !keyHandler_)
        return QWidget::eventFilter(watched, event);
    const auto stroke = keyStroke(*static_cast<QKeyEvent*>(event));
    // The handler may end the session and take itself away: call a copy.
    const KeyHandler handler = keyHandler_;
    return stroke && handler(*stroke);
}

void SwitcherPanel::focusMoved(QWindow* focus) {
    if (focus == windowHandle()) {
        hasFocus_ = true;
        return;
    }
    if (!hasFocus_ || focusStaysWithin(focus))
        return;
    hasFocus_ = false;
    if (const auto resign = onResignKey)
        resign();
}

// Menus and dialogs are transient for the window they open from.
bool SwitcherPanel::focusStaysWithin(const QWindow* focus) const {
    for (; focus; focus = focus->parent(QWindow::IncludeTransients))
        if (focus == windowHandle())
            return true;
    return false;
}

} // namespace ferrow
