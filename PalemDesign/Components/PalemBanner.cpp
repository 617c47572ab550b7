/*
 * Builds a tinted strip from a symbol, a wrapping message and an optional button, and keeps them
 * in step with the tone, symbol name, title and action it stores. The message widget measures and
 * draws its text with one shared layout routine, so the height it asks for matches what it paints.
 * Setters pass their change to the child concerned; the tone also decides the background and, when
 * no symbol was named, the symbol. The button is made on first need, then hidden and shown again.
 */
#include "PalemDesign/Components/PalemBanner.h"

#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/Hairline.h"
#include "PalemDesign/Utilities/MenuText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

#include <cmath>

namespace palem {
namespace {

constexpr int symbolSize = 12;

const QFont& messageFont() {
    return Font::calloutRegular();
}

} // namespace

// Plain text that wraps at word boundaries (within a word only when a word is wider than the
// line) and grows to its full height.
class BannerMessage final : public QWidget {
public:
    explicit BannerMessage(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setText(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        setAccessibleName(text_);
        // Another text may need another number of lines, so the layout has to ask for the height
        // again; a repaint alone would keep the old one.
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounded up so that the last line is not cut: 30.4 becomes 31. The width is at least 1,
        // as a layout may ask about 0 or less.
        return int(std::ceil(layOut(std::max(1, width), nullptr)));
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(messageFont());
        // The ideal is the whole text on a single line; a narrower row makes it wrap.
        return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override {
        // No minimum width, so the row can squeeze the message until it wraps instead of growing
        // as wide as its text.
        return {0, int(std::ceil(QFontMetricsF(messageFont()).height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Color::text().resolved(*this));
        // The first pass only measures. With a height of 40 and 16 needed, the second draws from
        // 12 down; if the text needs more than there is, the offset stays 0 and the first line
        // remains in view.
        const double needed = layOut(width(), nullptr);
        // Centred when the row is taller than the text, as the button may be.
        layOut(width(), &painter, std::max(0.0, (height() - needed) / 2));
    }

private:
    // The height of the text laid out in `width`; draws it when given a painter.
    double layOut(int width, QPainter* painter, double top = 0) const {
        QTextLayout layout(text_, messageFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        // A line's height is known only once its width is set and the text has been fitted into
        // it, so y moves on after that. An invalid line means the text is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(0, top));
        // Never less than one line of the font, so the row keeps its height when there is little
        // or nothing to lay out.
        return std::max(y, QFontMetricsF(messageFont()).height());
    }

    QString text_;
};

QString defaultSystemImage(PalemBannerTone tone) {
    switch (tone) {
    case PalemBannerTone::warning:
    case PalemBannerTone::danger:
        return QStringLiteral("exclamationmark.triangle");
    case PalemBannerTone::accent:
        return QStringLiteral("info.circle");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("info.circle");
}

QColor bannerBackground(PalemBannerTone tone, const QWidget& widget) {
    switch (tone) {
    case PalemBannerTone::warning:
        return Color::bannerWarningBackground().resolved(widget);
    case PalemBannerTone::danger:
        return Color::bannerDangerBackground().resolved(widget);
    case PalemBannerTone::accent:
        break;
    }
    // The accent is taken from the widget's palette at each call, so a changed highlight colour
    // shows at the next paint. An alpha of 0.14 lets what lies behind show through.
    QColor accent = widget.palette().color(QPalette::Highlight);
    accent.setAlphaF(0.14f);
    return accent;
}

PalemBanner::PalemBanner(PalemBannerTone tone, std::optional<QString> systemImage, QString message,
                         std::optional<QString> buttonTitle, std::function<void()> action,
                         QWidget* parent)
    : QWidget(parent), tone_(tone), systemImage_(std::move(systemImage)),
      buttonTitle_(std::move(buttonTitle)), action_(std::move(action)), row_(new QHBoxLayout(this)),
      symbol_(new PanelSymbol({}, symbolSize, &Color::text(), this)),
      message_(new BannerMessage(this)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height depends on the width: a narrower banner wraps its message onto more lines and
    // needs to be taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    row_->setSpacing(Spacing::space8);
    // The 7 above and below is off the spacing scale.
    row_->setContentsMargins(Spacing::space12, 7, Spacing::space12, 7);
    row_->addWidget(symbol_, 0, Qt::AlignVCenter);
    // The message carries the row's only stretch factor, so spare width goes to it first.
    row_->addWidget(message_, 1);
    // The gap keeps the button at the trailing end and at least 8 from the message.
    row_->addSpacerItem(
        new QSpacerItem(Spacing::space8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The symbol was created without a name, since the name depends on the stored tone and the
    // caller's choice.
    symbol_->setName(symbolName().toStdString());
    message_->setText(std::move(message));
    updateButton();
}

void PalemBanner::setTone(PalemBannerTone tone) {
    if (tone == tone_)
        return;
    tone_ = tone;
    // A symbol named by the caller stays. Without one, going from danger to accent changes
    // exclamationmark.triangle to info.circle.
    symbol_->setName(symbolName().toStdString());
    update();
}

void PalemBanner::setSystemImage(std::optional<QString> systemImage) {
    systemImage_ = std::move(systemImage);
    // Passing no value brings the tone's default symbol back.
    symbol_->setName(symbolName().toStdString());
}

void PalemBanner::setMessage(QString message) {
    message_->setText(message);
}

void PalemBanner::setButton(std::optional<QString> title, std::function<void()> action) {
    buttonTitle_ = std::move(title);
    action_ = std::move(action);
    updateButton();
}

QString PalemBanner::symbolName() const {
    return systemImage_.value_or(defaultSystemImage(tone_));
}

QString PalemBanner::message() const {
    return message_->text();
}

QPushButton* PalemBanner::button() const {
    // isHidden tells whether the button itself was hidden, not whether it is on screen, so a
    // wanted button is returned even before the banner is shown.
    return button_ && !button_->isHidden() ? button_ : nullptr;
}

void PalemBanner::updateButton() {
    // An empty title still counts as a title; only a missing one, or an empty function, leaves the
    // button out.
    const bool wanted = buttonTitle_.has_value() && bool(action_);
    // Created once and kept from then on, so the click is connected a single time and a name given
    // by the host survives hiding and showing.
    if (wanted && !button_) {
        button_ = new QPushButton(this);
        button_->setFont(Font::caption());
        // Inside a dialog an auto-default button could be pressed by Return.
        button_->setAutoDefault(false);
        button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The handler reads the stored action at the click, so setButton can swap it without
        // connecting again.
        connect(button_, &QPushButton::clicked, this, [this] {
            // Copied: the action may replace the banner's button.
            if (const std::function<void()> action = action_)
                action();
        });
        row_->addWidget(button_, 0, Qt::AlignVCenter);
    }
    if (!button_)
        return;
    if (wanted)
        button_->setText(menuText(*buttonTitle_));
    // A hidden button takes no room in the row, which leaves its width to the message.
    button_->setVisible(wanted);
}

void PalemBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Filled first, so the hairline along the bottom lies over the tint.
    painter.fillRect(bounds, bannerBackground(tone_, *this));
    drawHairline(painter, *this, Qt::BottomEdge);
}

} // namespace palem
