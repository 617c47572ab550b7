/*
 * Shows a question with a cancel and a destructive button and leaves the outcome to its two
 * callbacks. Neither button closes the sheet: the caller does so with dismiss(), so it can stay up
 * while the caller acts. The expected order is construct, present(), a callback, then dismiss(),
 * after which the sheet deletes itself and must not be used again.
 */
#include "Views/Settings/ConfirmationSheet.h"

#include "PalemDesign/Brand/FerrowMark.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/FerrowSheetStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Color;
using palem::DynamicColor;
using palem::Spacing;

// The sheet's own measures, off the scale.
constexpr double markSize = 52;
constexpr int buttonHeight = 28;
constexpr double buttonRadius = 6;
constexpr double borderWidth = 0.5;
constexpr double pressedOpacity = 0.7;

// Built on first use and shared by the buttons. It is resolved against the widget at each paint,
// not stored as a fixed colour.
const DynamicColor& controlColor() {
    static const DynamicColor color = DynamicColor::system(QPalette::Button);
    return color;
}

// The sheet's two button styles: a neutral one on the control colour with a thin border, and a
// destructive one in the danger colours. Both fill the width they get and dim while held.
class SheetButton final : public QPushButton {
public:
    enum class Style { cancel, destructive };

    // Auto-default is off so that Return in the dialog does not pick one of the buttons, above all
    // the destructive one, by default.
    SheetButton(const QString& title, Style style, QWidget* parent)
        : QPushButton(title, parent), style_(style) {
        setAutoDefault(false);
        setMinimumHeight(buttonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(palem::Font::body());
    }

    // The label with a margin at each end. The row can stretch a button beyond this width, while
    // the height stays fixed.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + 2 * Spacing::space8, buttonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity holds for everything drawn after it, so fill, border and text dim together.
        if (isDown())
            painter.setOpacity(pressedOpacity);
        const bool cancel = style_ == Style::cancel;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), buttonRadius, buttonRadius);
        painter.fillPath(shape,
                         (cancel ? controlColor() : Color::dangerBackground()).resolved(*this));
        if (cancel) {
            // On the inside edge, as a stroke border.
            const double inset = borderWidth / 2;
            // The stroke is centred on its path, so path and radius shrink by half its width: 0.25
            // for a border of 0.5. The outer edge then meets the edge of the fill.
            painter.setPen(QPen(Color::border().resolved(*this), borderWidth));
            painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                    buttonRadius - inset, buttonRadius - inset);
        }
        painter.setPen((cancel ? Color::text() : Color::dangerText()).resolved(*this));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (hasFocus()) {
            // Back to full strength, so the focus outline does not dim with a held button.
            painter.setOpacity(1);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), buttonRadius,
                                    buttonRadius);
        }
    }

private:
    Style style_;
};

} // namespace

// Both callbacks may be empty; the matching button then does nothing.
ConfirmationSheet::ConfirmationSheet(const Texts& texts, std::function<void()> onCancel,
                                     std::function<void()> onConfirm, QWidget* parent)
    : QDialog(parent), onCancel_(std::move(onCancel)), onConfirm_(std::move(onConfirm)) {
    setObjectName(texts.identifier);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(texts.title);
    setFixedWidth(sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::space16, Spacing::space20, Spacing::space16,
                               Spacing::space16);
    column->setSpacing(Spacing::space8);
    // Sizes the dialog to the column's size hint, so its height follows the wrapped message. The
    // message's fixed width plus the side margins makes sheetWidth, which keeps the hint in line
    // with the width set above as long as nothing else in the column is wider.
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(new palem::FerrowMarkView(markSize, this), 0, Qt::AlignHCenter);
    auto* title = new palem::PanelLabel(texts.title, palem::Font::bodyBold(), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* message = new palem::PanelLabel(texts.message, palem::Font::caption(), this);
    message->setObjectName(texts.stem + QStringLiteral(".message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // The text's width inside the sheet, so the label grows in height to show every line.
    message->setFixedWidth(sheetWidth - 2 * Spacing::space16);
    column->addWidget(message);

    column->addSpacing(Spacing::space8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::space8);
    auto* cancel = new SheetButton(tr("Cancel"), SheetButton::Style::cancel, this);
    cancel->setObjectName(texts.stem + QStringLiteral(".cancel"));
    auto* confirm = new SheetButton(texts.confirmTitle, SheetButton::Style::destructive, this);
    confirm->setObjectName(texts.stem + QStringLiteral(".confirm"));
    // Equal stretch, together with the expanding size policy, shares the row evenly whatever the
    // length of the titles.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);

    // Goes through reject(), so that Cancel and the Escape key take the same path.
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (onConfirm_)
            onConfirm_();
    });
}

// The style is applied before the sheet appears. open() returns at once, so the answer arrives
// through the callbacks and not as a return value.
void ConfirmationSheet::present() {
    ferrowSheetStyle(*this);
    open();
}

// Calls done() because reject() is overridden and would only run the cancel callback again.
// Deletion waits for the event loop, which lets a callback call this while its button's click is
// still being handled.
void ConfirmationSheet::dismiss() {
    done(QDialog::Rejected);
    deleteLater();
}

// Deliberately leaves out the base class call, which would hide the dialog. Escape and closing the
// window arrive here too, so they only report a cancel, and the sheet stays open until dismiss().
void ConfirmationSheet::reject() {
    if (onCancel_)
        onCancel_();
}

} // namespace ferrow
