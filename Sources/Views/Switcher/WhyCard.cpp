/*
 * Builds and paints a card that explains a suggestion through a title, a sentence and a meter,
 * beside two action buttons. The constructor creates the widgets, then refresh() fills in what
 * depends on explanation_; setExplanation() takes the same path for later changes. The names in
 * the sentence are fitted to its label's width, so an event filter fits them again whenever that
 * label is resized. Clicks go straight to the two callbacks and change nothing in the card.
 */
#include "Views/Switcher/WhyCard.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/ProminentButton.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/Hairline.h"
#include "PalemDesign/Utilities/MenuText.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "Views/Settings/SettingsMeterBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrow {
namespace {

// Looks texts up in the "WhyView" translation context; without a translation the source text comes
// back.
QString cardText(const char* text) {
    return QCoreApplication::translate("WhyView", text);
}

constexpr int meterMaxWidth = 260;
// Names inside the sentence and the button are shortened on their own, so that a long name
// never hides the count or the button's meaning.
constexpr int nameMaxWidth = 150;
// The least a name counts on in refreshSentence(), even when the fixed words leave less.
constexpr int minNameWidth = 40;

// Shared by the block button and the elision of its name, so the text is measured in the font that
// draws it.
const QFont& buttonFont() {
    return palem::Font::caption();
}

std::string shortName(const std::string& name, const QFont& font) {
    return palem::elidedLine(name, font, nameMaxWidth).toStdString();
}

} // namespace

WhyView::WhyView(WhyExplanation explanation, std::function<void()> onBlock,
                 std::function<void()> onMakeRule, QWidget* parent)
    : QWidget(parent), explanation_(std::move(explanation)), onBlock_(std::move(onBlock)),
      onMakeRule_(std::move(onMakeRule)) {
    setObjectName(QStringLiteral("switcher.why"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);

    auto* text = new QVBoxLayout;
    text->setSpacing(5);
    title_ = new palem::PanelLabel({}, palem::Font::calloutSemibold(), this);
    text->addWidget(title_);
    sentence_ = new palem::PanelLabel({}, palem::Font::calloutRegular(), this);
    sentence_->installEventFilter(this);
    text->addWidget(sentence_);
    meter_ = new SettingsMeterBar(explanation_.probability, cardText("How often"), this);
    meter_->setMaximumWidth(meterMaxWidth);
    meter_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Up to its limit the meter takes the column's width; a cap on the column's own item would
    // narrow the whole column to it.
    auto* meterRow = new QHBoxLayout;
    meterRow->setSpacing(0);
    meterRow->addWidget(meter_, 1);
    meterRow->addStretch(0);
    text->addLayout(meterRow);
    auto* note = new palem::PanelLabel(
        cardText("Suggestions only fill this lane. Your previous window always stays first."),
        palem::Font::caption(), this);
    note->setColor(&palem::Color::textSubdued());
    text->addWidget(note);
    row->addLayout(text, 1);
    // The spacer between the columns: at least 8, besides the row's spacing on either side.
    row->addSpacing(palem::Spacing::space8);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    makeRule_ = new palem::ProminentButton(cardText("Make It a Rule\u2026"), this);
    makeRule_->setObjectName(QStringLiteral("switcher.why.makeRule"));
    makeRule_->setAutoDefault(false);
    // The callback may be empty, and calling an empty std::function would throw.
    connect(makeRule_, &QPushButton::clicked, this, [this] {
        if (onMakeRule_)
            onMakeRule_();
    });
    buttons->addWidget(makeRule_, 0, Qt::AlignRight);
    block_ = new QPushButton(this);
    block_->setObjectName(QStringLiteral("switcher.why.block"));
    block_->setFont(buttonFont());
    block_->setFixedHeight(palem::ProminentButton::buttonHeight);
    block_->setAutoDefault(false);
    connect(block_, &QPushButton::clicked, this, [this] {
        if (onBlock_)
            onBlock_();
    });
    buttons->addWidget(block_, 0, Qt::AlignRight);
    row->addLayout(buttons);
    row->setAlignment(buttons, Qt::AlignVCenter);

    // Must come last: it uses the title, sentence, meter and block button without null checks.
    refresh();
}

void WhyView::setExplanation(const WhyExplanation& explanation) {
    if (explanation == explanation_)
        return;
    explanation_ = explanation;
    refresh();
}

void WhyView::refresh() {
    title_->setLine(
        cardText("Why %1 is here")
            .arg(QString::fromStdString(shortName(explanation_.suggested.name, title_->font()))));
    refreshSentence();
    meter_->setFraction(explanation_.probability);
    const QString block =
        cardText("Not After %1")
            .arg(palem::elidedLine(explanation_.from.name, buttonFont(), nameMaxWidth));
    // The name is elided before menuText runs, so nameMaxWidth applies to the name itself and not
    // to what menuText makes of it.
    block_->setText(palem::menuText(block));
    // The button reads the full name.
    block_->setAccessibleName(cardText("Not After %1").arg(palem::oneLine(explanation_.from.name)));
}

void WhyView::refreshSentence() {
    // The names share what the fixed words leave of the line, the shorter one first, so that the
    // count at the end always shows.
    const QFontMetrics metrics(sentence_->font());
    const QString from = palem::oneLine(explanation_.from.name);
    const QString suggested = palem::oneLine(explanation_.suggested.name);
    // With both names cleared in a copy, sentence() gives just the fixed words and the count,
    // whose width can then be measured. explanation_ keeps the full names, so a wider line can
    // show them again.
    WhyExplanation shown = explanation_;
    shown.from.name.clear();
    shown.suggested.name.clear();
    // Until a layout has sized the line, each name may take nameMaxWidth.
    const int available = sentence_->testAttribute(Qt::WA_Resized)
                              ? sentence_->contentsRect().width()
                              : 2 * nameMaxWidth + metrics.horizontalAdvance(
                                                       QString::fromStdString(shown.sentence()));
    // With 300 available and 180 taken by the fixed words, 118 are left for both names after 2
    // pixels of slack. With 200 available only 18 would be left, so the floor of 80 applies and
    // the sentence may be wider than its line.
    const int room = std::max(
        2 * minNameWidth,
        available - metrics.horizontalAdvance(QString::fromStdString(shown.sentence())) - 2);
    const int fromWidth = metrics.horizontalAdvance(from);
    const int suggestedWidth = metrics.horizontalAdvance(suggested);
    // Each name starts with half, and what a shorter one leaves goes to the other. For a room of
    // 118, a "from" 30 wide leaves 88 to the suggested name; a "from" of 100 beside a suggested
    // name of 40 gets 78. If both exceed 59, each is cut to 59.
    int fromRoom = room / 2;
    if (fromWidth < fromRoom)
        fromRoom = fromWidth;
    else if (suggestedWidth < room - fromRoom)
        fromRoom = room - suggestedWidth;
    const auto fit = [&](const QString& name, int width, int space) {
        return (width <= space ? name : metrics.elidedText(name, Qt::ElideRight, space))
            .toStdString();
    };
    shown.from.name = fit(from, fromWidth, fromRoom);
    shown.suggested.name = fit(suggested, suggestedWidth, room - fromRoom);
    sentence_->setLine(shown.sentence());
}

// The label already has its new width when the resize event arrives. The event is only observed,
// and the label still handles it itself.
bool WhyView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sentence_ && event->type() == QEvent::Resize)
        refreshSentence();
    return QWidget::eventFilter(watched, event);
}

void WhyView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The tint covers the whole card, so it has to be painted before the hairline. Its colour is
    // resolved at each paint.
    painter.fillRect(rect(), palem::FerrowColor::accentTint().resolved(*this));
    palem::drawHairline(painter, *this, Qt::TopEdge);
}

} // namespace ferrow
