/*
 * Builds the shortcut field from small painted widgets and keeps them in step with one shared
 * model. The buttons and the capture view act on the model and not on each other; its change
 * signal comes back through a queued refresh, and refresh() then rewrites the parts from the
 * model's present state. Focus takes a separate path: the recorder filters the capture view's
 * events to switch the ring that the box around it paints. The recorder owns the model, while the
 * view and the refocus timer hold it weakly. Teardown stops the refreshes first and ends a running
 * recording last.
 */
#include "PalemDesign/Components/PalemShortcutRecorder.h"

#include "Helpers/Palem/PalemShortcutRecorderModel.h"
#include "PalemDesign/Components/PalemShortcutCaptureView.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace palem {
namespace {

// The field's own lengths, off the spacing scale.
constexpr int fieldMinimumHeight = 26;
constexpr double recordingLineWidth = 1.5;
constexpr double idleLineWidth = 1;
constexpr int symbolSize = 12;
constexpr int clearSymbolSize = 14;

// A plain button dims while it is held down.
void beginButtonPaint(QPainter& painter, const QAbstractButton& button) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity stays on the painter for whatever is drawn after this call, so a part that must
    // not dim has to set it back.
    if (button.isDown())
        painter.setOpacity(0.6);
}

// An absent text becomes a null string, which NoteLine::setContent() takes as a reason to hide and
// the capture view as no placeholder.
QString fromStd(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

// A borderless button drawn as its symbol and title in the accent colour, as the plain button
// style draws one.
class ResetButton final : public QAbstractButton {
public:
    explicit ResetButton(QWidget* parent) : QAbstractButton(parent) {}

    // The button gets its size only here, so it needs a title before it can be seen. The width
    // adds up the same pieces paintEvent() lays out from the left: margin, symbol, gap, text,
    // margin. A change to one of the two must be made in the other, or the title is cut off.
    void setTitle(const QString& title) {
        if (title == text())
            return;
        setText(title);
        const QFontMetrics metrics(Font::caption());
        // Room around the content for the focus outline.
        setFixedSize(2 * Spacing::space2 + symbolSize + Spacing::space4 +
                         metrics.horizontalAdvance(title),
                     std::max(symbolSize, metrics.height()) + 2 * Spacing::space2);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        beginButtonPaint(painter, *this);
        const QColor color = Color::accent().resolved(*this);
        const int left = Spacing::space2;
        SystemSymbol::draw(painter,
                           QRectF(left, (height() - symbolSize) / 2.0, symbolSize, symbolSize),
                           "arrow.uturn.backward", color);
        painter.setFont(Font::caption());
        painter.setPen(color);
        const int x = left + symbolSize + Spacing::space4;
        painter.drawText(QRect(x, 0, width() - x, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        if (hasFocus()) {
            // Undoes the dimming of a held button, so the focus outline keeps its full strength.
            painter.setOpacity(1);
            painter.setPen(QPen(color, 1));
            // A one-pixel pen is centred on its path, so the half-pixel inset makes it fill whole
            // pixels: in a button 60 wide the outline runs from 0.5 to 59.5 and covers the columns
            // 0 to 59.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::small,
                                    Radius::small);
        }
    }
};

// The clear button's symbol alone.
class ClearButton final : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(clearSymbolSize, clearSymbolSize);
        setToolTip(tr("Clear shortcut"));
        setAccessibleName(tr("Clear shortcut"));
        // A click does not move the focus here. The capture view ends its recording when it loses
        // the focus, so pressing this button does not end one by that route.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        beginButtonPaint(painter, *this);
        // With no room for an outline around the symbol, the colour alone tells that the button
        // has the focus.
        const auto* color = hasFocus() ? &Color::accent() : &Color::textSubdued();
        SystemSymbol::draw(painter, QRectF(rect()), "xmark.circle.fill", color->resolved(*this));
    }
};

// The line under the field: a refusal's or a warning's symbol and message, or a plain hint.
class NoteLine final : public QWidget {
public:
    explicit NoteLine(QWidget* parent)
        : QWidget(parent), danger_(new PanelSymbol("exclamationmark.circle", symbolSize,
                                                   &Color::dangerText(), this)),
          warning_(
              new PanelSymbol("exclamationmark.triangle", symbolSize, &Color::warningText(), this)),
          text_(new PanelLabel(QString(), Font::caption(), this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Spacing::space4);
        row->addWidget(danger_);
        row->addWidget(warning_);
        row->addWidget(text_);
        // Hidden explicitly, so that showing the parent does not bring up an empty line;
        // setContent() shows it once there is text.
        hide();
    }

    enum class Tone { hint, warning, danger };

    // At most one symbol is visible, and none for a hint. An empty text hides the whole line, and
    // the layout then gives it no room.
    void setContent(Tone tone, const QString& text) {
        danger_->setVisible(tone == Tone::danger);
        warning_->setVisible(tone == Tone::warning);
        text_->setColor(tone == Tone::danger    ? &Color::dangerText()
                        : tone == Tone::warning ? &Color::warningText()
                                                : &Color::textSubdued());
        text_->setLine(text);
        setVisible(!text.isEmpty());
    }
    QString text() const { return text_->text(); }
    QString symbol() const {
        // isHidden() reads the symbol's own flag, so the answer is right even while the window is
        // not on screen, where isVisible() would be false.
        if (!danger_->isHidden())
            return QString::fromStdString(danger_->name());
        if (!warning_->isHidden())
            return QString::fromStdString(warning_->name());
        return {};
    }

private:
    PanelSymbol* danger_;
    PanelSymbol* warning_;
    PanelLabel* text_;
};

// The rounded box around the keycaps and the clear button; its outline tells the state.
class FieldBox final : public QWidget {
public:
    explicit FieldBox(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setMinimumHeight(fieldMinimumHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Compares the colour by address, not by value: the same token at the same width asks for no
    // repaint.
    void setOutline(const DynamicColor* color, double width) {
        if (color == outline_ && width == lineWidth_)
            return;
        outline_ = color;
        lineWidth_ = width;
        update();
    }
    void setFocusRing(bool shown) {
        if (shown == focusRing_)
            return;
        focusRing_ = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double inset = focusRingWidth;
        // A widget's painting is clipped to its own rectangle, so the box stands in by the ring's
        // width to leave the ring room outside it.
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        QPainterPath shape;
        shape.addRoundedRect(box, Radius::medium, Radius::medium);
        painter.fillPath(shape, Color::surfaceSecondary().resolved(*this));
        painter.setPen(QPen(outline_->resolved(*this), lineWidth_));
        // Pulled in by half its width, the line lies wholly inside the box. At 1.5 the path is
        // 0.75 in and the stroke covers 0 to 1.5 from the edge, so a change of width never moves
        // the outer edge.
        const double half = lineWidth_ / 2;
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), Radius::medium,
                                Radius::medium);
        if (focusRing_)
            drawFocusRing(painter, *this, box, Radius::medium);
    }

private:
    // Held by address, so a colour given to setOutline() must outlive the box.
    const DynamicColor* outline_ = &Color::border();
    double lineWidth_ = idleLineWidth;
    bool focusRing_ = false;
};

// A problem outranks recording: a refusal during a recording shows the danger colour, not the
// accent. The result is a reference because the box keeps its address.
const DynamicColor& outlineColor(const PalemShortcutRecorderModel& model) {
    if (const auto& problem = model.problem())
        return problem->isWarning() ? Color::warningText() : Color::dangerText();
    return model.isRecording() ? Color::accent() : Color::border();
}

// Follows the same order as outlineColor(), so the note and the outline agree. With neither a
// problem nor a hint the text is null and the line disappears.
void showNote(NoteLine& note, const PalemShortcutRecorderModel& model) {
    using Tone = NoteLine::Tone;
    if (const auto& problem = model.problem()) {
        note.setContent(problem->isWarning() ? Tone::warning : Tone::danger,
                        QString::fromStdString(problem->message()));
        return;
    }
    note.setContent(Tone::hint, fromStd(model.hint()));
}

} // namespace

// Keeps the local widget classes out of the header. The widget pointers own nothing, as the Qt
// parents delete them, and they stay null until the recorder's constructor fills them; refresh()
// uses them unchecked, so it must not run before that.
struct PalemShortcutRecorder::Parts {
    explicit Parts(PalemShortcutRecorder& recorder)
        : queuedRefresh(recorder, [&recorder] { recorder.refresh(); }) {}

    ResetButton* reset = nullptr;
    FieldBox* field = nullptr;
    ClearButton* clear = nullptr;
    NoteLine* note = nullptr;
    // Last: its subscription ends first.
    ferrow::QueuedRefresh queuedRefresh;
};

PalemShortcutRecorder::PalemShortcutRecorder(Configuration configuration, QWidget* parent)
    : QWidget(parent),
      model_(std::make_shared<PalemShortcutRecorderModel>(PalemShortcutRecorderModel::Configuration{
          .shortcut = configuration.shortcut,
          .defaultShortcut = configuration.defaultShortcut,
          .usedBy = std::move(configuration.usedBy),
          .allowing = std::move(configuration.allowing)})),
      parts_(std::make_unique<Parts>(*this)) {
    model_->onChange = std::move(configuration.onChange);
    model_->onRecordingChange = std::move(configuration.onRecordingChange);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::space4);
    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::space8);
    // Trailing-aligned, as the note under it.
    row->addStretch(1);
    column->addLayout(row);
    // Made in this order, which is the order Tab visits them: reset, field, clear.
    parts_->reset = new ResetButton(this);
    parts_->field = new FieldBox(this);
    auto* inside = new QHBoxLayout(parts_->field);
    // The ring's width is added because the box is drawn that far inside the widget; the content
    // then keeps its spacing from the drawn edge.
    inside->setContentsMargins(Spacing::space4 + static_cast<int>(focusRingWidth), 0,
                               Spacing::space4 + static_cast<int>(focusRingWidth), 0);
    inside->setSpacing(Spacing::space4);
    capture_ = new PalemShortcutCaptureView(parts_->field);
    capture_->setModel(model_);
    capture_->setAccessibleName(configuration.label);
    // The view has the focus but the box paints the ring, so the recorder has to watch the view's
    // focus events.
    capture_->installEventFilter(this);
    inside->addWidget(capture_, 0, Qt::AlignVCenter);
    parts_->clear = new ClearButton(parts_->field);
    inside->addWidget(parts_->clear, 0, Qt::AlignVCenter);
    row->addWidget(parts_->reset, 0, Qt::AlignVCenter);
    row->addWidget(parts_->field, 0, Qt::AlignVCenter);
    parts_->note = new NoteLine(this);
    column->addWidget(parts_->note, 0, Qt::AlignRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The buttons change only the model. What the field shows follows from the model's signal, as
    // it does for a recorded key.
    connect(parts_->reset, &QAbstractButton::clicked, this, [this] { model_->resetToDefault(); });
    connect(parts_->clear, &QAbstractButton::clicked, this, [this] { model_->clear(); });
    parts_->queuedRefresh.subscribe(model_->objectWillChange);
    // The signal tells only of later changes, so the first state is drawn by hand, once all the
    // parts exist.
    refresh();
}

PalemShortcutRecorder::~PalemShortcutRecorder() {
    // Refreshes stop first, since refresh() reaches into parts that are about to go.
    parts_->queuedRefresh.cancel();
    // From here on a focus change no longer reaches eventFilter(), which uses parts_; that is gone
    // before the base class deletes the child widgets.
    capture_->removeEventFilter(this);
    // A recording that goes with the field ends here, while the owner still hears it: its
    // shortcuts must not stay paused.
    model_->cancel();
}

// Touches only the model; the widgets may show the old shortcut until the queued refresh has run.
void PalemShortcutRecorder::setShortcut(Shortcut shortcut) {
    model_->setShortcut(std::move(shortcut));
}

QAbstractButton& PalemShortcutRecorder::clearButton() const {
    return *parts_->clear;
}

QAbstractButton& PalemShortcutRecorder::resetButton() const {
    return *parts_->reset;
}

QString PalemShortcutRecorder::noteText() const {
    // Asks whether the note would show if the recorder did, so the text can be read before the
    // window opens.
    return parts_->note->isVisibleTo(this) ? parts_->note->text() : QString();
}

QString PalemShortcutRecorder::noteSymbol() const {
    return parts_->note->symbol();
}

bool PalemShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == capture_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        parts_->field->setFocusRing(event->type() == QEvent::FocusIn);
    // The event is only observed and goes on to the view, which needs the loss of focus to end a
    // recording.
    return QWidget::eventFilter(watched, event);
}

void PalemShortcutRecorder::refresh() {
    const auto& model = *model_;
    // Comes before the accessibility event below, which asks the view for its value.
    capture_->setContent(model.keycaps(), fromStd(model.placeholder()));
    parts_->clear->setVisible(model.showsClear());
    const auto resetTitle = model.resetTitle();
    // Without a title the button stays hidden, whatever showsReset() says, and keeps its last
    // title.
    parts_->reset->setVisible(model.showsReset() && resetTitle);
    if (resetTitle)
        parts_->reset->setTitle(fromStd(resetTitle));
    // Colour and width are chosen apart: a refusal while recording gives the danger colour at 1.5,
    // and one after it the same colour at 1.
    parts_->field->setOutline(&outlineColor(model),
                              model.isRecording() ? recordingLineWidth : idleLineWidth);
    showNote(*parts_->note, model);
    // A screen reader hears the new value.
    QAccessibleValueChangeEvent changed(capture_, capture_->accessibleValue());
    QAccessible::updateAccessibility(&changed);
    refocusWhileRecording();
}

void PalemShortcutRecorder::refocusWhileRecording() {
    // An inactive window is left alone, and a view that already has the focus needs nothing.
    if (!model_->isRecording() || !window()->isActiveWindow() || capture_->hasFocus())
        return;
    // Waits for the current event to finish. By then the recording may be over, and taking the
    // focus would pull it from wherever the user went, so the state is checked again. With the
    // view as context, the call is dropped if the view is deleted first.
    QTimer::singleShot(0, capture_, [capture = capture_, model = std::weak_ptr(model_)] {
        if (auto recording = model.lock(); recording && recording->isRecording())
            capture->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace palem
