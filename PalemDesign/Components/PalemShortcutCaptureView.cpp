#include "PalemDesign/Components/PalemShortcutCaptureView.h"

#include "Helpers/Palem/PalemShortcut.h"
#include "Helpers/Palem/PalemShortcutRecorderModel.h"
#include "PalemDesign/Components/PalemKeycap.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/QtKeyModifiers.h"
#include "TextInputSources/TextInputSources.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <thread>

namespace palem {
namespace {

using Modifiers = PalemShortcut::Modifiers;

constexpr int rowPadding = Spacing::space4;
constexpr int capSpacing = Spacing::space4;

// The modifier that a modifier key holds, by what the layout makes of the key; AltGr holds
// none of ours.
std::optional<Modifiers> modifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Control:
        return Modifiers::control;
    case Qt::Key_Alt:
        return Modifiers::command;
    case Qt::Key_Shift:
        return Modifiers::shift;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Modifiers::option;
    default:
        return std::nullopt;
    }
}

// Keys that change what others do and make no shortcut of their own: AltGr, the compose and
// lock keys, and whatever sits where the modifier keys are.
bool isShiftingKey(int key, std::uint16_t keyCode) {
    switch (key) {
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        // Right Alt to Fn, by position.
        constexpr std::uint16_t firstModifierKey = 54, lastModifierKey = 63;
        return keyCode >= firstModifierKey && keyCode <= lastModifierKey;
    }
}

// Return, Space and keypad Enter start recording on a focused field.
bool startsRecording(std::uint16_t keyCode) {
    constexpr std::array<std::uint16_t, 3> keys{36, 49, 76};
    return std::ranges::find(keys, keyCode) != keys.end();
}

std::optional<std::uint16_t> keyCodeOf(const QKeyEvent& event) {
    return ferrow::platform::textinput::copyCurrentASCIICapableKeyboardLayout()->virtualKeyCode(
        event.nativeScanCode());
}

void checkThread() {
#ifndef NDEBUG
    static const std::thread::id main = std::this_thread::get_id();
    assert(std::this_thread::get_id() == main && "the shortcut capture is main-thread only");
#endif
}

// The field as a screen reader sees it: a button with the recorder's label, its value, and a
// press that starts recording.
class CaptureAccessible final : public QAccessibleWidget {
public:
    explicit CaptureAccessible(PalemShortcutCaptureView* view)
        : QAccessibleWidget(view, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return capture()->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            capture()->press();
    }

private:
    PalemShortcutCaptureView* capture() const {
        return static_cast<PalemShortcutCaptureView*>(widget());
    }
};

QAccessibleInterface* captureAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(PalemShortcutCaptureView::staticMetaObject.className()))
        return nullptr;
    return new CaptureAccessible(static_cast<PalemShortcutCaptureView*>(object));
}

} // namespace

PalemShortcutCaptureView::PalemShortcutCaptureView(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(captureAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Keys come as they are, never composed: a dead key is a key like any other here.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAccessibleDescription(tr("Press Enter to record a shortcut."));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    placeholder_ = new PanelLabel(QString(), Font::body(), this);
    placeholder_->setColor(&Color::textSubdued());
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->hide();
}

PalemShortcutCaptureView::~PalemShortcutCaptureView() = default;

void PalemShortcutCaptureView::setModel(std::weak_ptr<PalemShortcutRecorderModel> model) {
    model_ = std::move(model);
}

void PalemShortcutCaptureView::setContent(const std::vector<std::string>& keycaps,
                                          const QString& placeholder) {
    // Reconciled by position: a cap that stays keeps its widget.
    while (caps_.size() > keycaps.size()) {
        delete caps_.back();
        caps_.pop_back();
    }
    for (std::size_t index = 0; index < keycaps.size(); ++index) {
        const QString key = QString::fromStdString(keycaps[index]);
        if (index < caps_.size()) {
            caps_[index]->setKey(key);
            continue;
        }
        auto* cap = new PalemKeycap(key, this);
        cap->setAttribute(Qt::WA_TransparentForMouseEvents);
        cap->show();
        caps_.push_back(cap);
    }
    placeholder_->setLine(placeholder);
    placeholder_->setVisible(!placeholder.isEmpty());
    placeholder_->adjustSize();
    placeCaps();
    updateGeometry();
}

QString PalemShortcutCaptureView::placeholder() const {
    return placeholder_->isHidden() ? QString() : placeholder_->text();
}

std::vector<QString> PalemShortcutCaptureView::keycaps() const {
    std::vector<QString> keys;
    for (const auto* cap : caps_)
        keys.push_back(cap->key());
    return keys;
}

QString PalemShortcutCaptureView::accessibleValue() const {
    auto model = model_.lock();
    return model ? QString::fromStdString(model->accessibilityValue()) : QString();
}

void PalemShortcutCaptureView::press() {
    checkThread();
    auto model = model_.lock();
    if (!model)
        return;
    setFocus(Qt::OtherFocusReason);
    model->startRecording();
}

bool PalemShortcutCaptureView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // While recording every press is the field's: no shortcut of the window answers it.
        auto model = model_.lock();
        if (model && model->isRecording()) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        // Before QWidget's own handling, which would take Tab for the focus chain first.
        if (keyPressed(static_cast<const QKeyEvent&>(*event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyRelease:
        keyReleased(static_cast<const QKeyEvent&>(*event));
        break;
    case QEvent::FocusOut:
        // A popup of the same window leaves the window active and the recording on.
        if (static_cast<const QFocusEvent&>(*event).reason() != Qt::PopupFocusReason)
            lostFocusOrWindow();
        break;
    case QEvent::WindowDeactivate:
        lostFocusOrWindow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PalemShortcutCaptureView::keyPressed(const QKeyEvent& event) {
    checkThread();
    auto model = model_.lock();
    if (!model)
        return false;
    const bool recording = model->isRecording();
    // A held key is one attempt; its repeats neither try again nor start a recording.
    if (event.isAutoRepeat())
        return recording;
    if (auto modifier = modifierOfKey(event.key())) {
        if (!recording)
            return false;
        auto held = modifiersOf(event.modifiers());
        held.insert(*modifier);
        model->modifiersChanged(held);
        return true;
    }
    const auto keyCode = keyCodeOf(event);
    // A key without a code of ours, or one that only shifts others, is refused while recording
    // and left alone otherwise.
    if (!keyCode || isShiftingKey(event.key(), *keyCode))
        return recording;
    const auto modifiers = modifiersOf(event.modifiers());
    if (recording)
        return model->keyDown(*keyCode, modifiers);
    if (!modifiers.isEmpty() || !startsRecording(*keyCode))
        return false;
    model->startRecording();
    return true;
}

void PalemShortcutCaptureView::keyReleased(const QKeyEvent& event) {
    checkThread();
    auto model = model_.lock();
    if (!model || event.isAutoRepeat())
        return;
    if (auto modifier = modifierOfKey(event.key())) {
        auto held = modifiersOf(event.modifiers());
        held.remove(*modifier);
        model->modifiersChanged(held);
    }
}

void PalemShortcutCaptureView::lostFocusOrWindow() {
    checkThread();
    if (auto model = model_.lock())
        model->cancel();
}

void PalemShortcutCaptureView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    press();
}

void PalemShortcutCaptureView::placeCaps() {
    int x = rowPadding;
    for (auto* cap : caps_) {
        cap->move(x, (height() - cap->height()) / 2);
        x += cap->width() + capSpacing;
    }
    placeholder_->move(x, (height() - placeholder_->height()) / 2);
}

void PalemShortcutCaptureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCaps();
}

QSize PalemShortcutCaptureView::sizeHint() const {
    int width = rowPadding;
    for (const auto* cap : caps_)
        width += cap->width() + capSpacing;
    const bool hasPlaceholder = !placeholder_->isHidden();
    if (hasPlaceholder)
        width += placeholder_->sizeHint().width() + capSpacing;
    // The row ends with its padding, not with a gap.
    width += rowPadding - (caps_.empty() && !hasPlaceholder ? 0 : capSpacing);
    const int height = std::max(PalemKeycap::capHeight, QFontMetrics(Font::body()).height());
    return {width, height};
}

} // namespace palem
