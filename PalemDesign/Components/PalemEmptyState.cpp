/*
 * Stacks a symbol, a title and a message in a column and dims them to different degrees, so the
 * title stands out most. Everything is built once in the constructor, and the Qt parent owns the
 * parts. Later changes go through the child pointers the class hands out.
 */
#include "PalemDesign/Components/PalemEmptyState.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QVBoxLayout>

namespace palem {
namespace {

constexpr int symbolSize = 24;
constexpr double symbolOpacity = 0.5;
constexpr double messageOpacity = 0.7;

} // namespace

PalemEmptyState::PalemEmptyState(std::string icon, const QString& title, const QString& message,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    // No side margins, so the labels get the full width and a host adds its own padding.
    column->setContentsMargins(0, Spacing::space16, 0, Spacing::space16);
    column->setSpacing(Spacing::space8);
    symbol_ = new PanelSymbol(std::move(icon), symbolSize, &Color::textSecondary(), this);
    symbol_->setOpacity(symbolOpacity);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    title_ = new PanelLabel(title, Font::callout(), this);
    title_->setColor(&Color::textSecondary());
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    message_ = new PanelLabel(this);
    message_->setFont(Font::caption());
    message_->setColor(&Color::textSecondary());
    message_->setOpacity(messageOpacity);
    // A long message continues on further lines instead of widening the placeholder.
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setText(message);
    // Set from the constructor's text, so a host that changes the message later has to set the
    // spoken name too.
    message_->setAccessibleName(message);
    column->addWidget(message_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace palem
