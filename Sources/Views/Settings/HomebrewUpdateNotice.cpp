#include "Views/Settings/HomebrewUpdateNotice.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;

// Specified off the spacing scale: the notice's side and top insets, the command box's
// vertical ones and its border.
constexpr int sideInset = 22;
constexpr int topInset = 6;
constexpr int commandVerticalInset = 10;
constexpr double commandBorder = 0.5;

// The command on a rounded, hairline-bordered box, as plain text that can be selected.
class CommandBox final : public QLabel {
public:
    CommandBox(const QString& command, QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("settings.updates.command"));
        setTextFormat(Qt::PlainText);
        setText(command);
        setFont(palem::Font::monoBody());
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        setContentsMargins(Spacing::space12, commandVerticalInset, Spacing::space12,
                           commandVerticalInset);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const double inset = commandBorder / 2;
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                 palem::Radius::medium, palem::Radius::medium);
            painter.fillPath(shape, palem::Color::surfaceSecondary().resolved(*this));
            painter.setPen(QPen(palem::Color::border().resolved(*this), commandBorder));
            painter.drawPath(shape);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

const QString& HomebrewUpdateNotice::command() {
    static const QString text = QStringLiteral("git pull && make run");
    return text;
}

HomebrewUpdateNotice::HomebrewUpdateNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings.updates.homebrew"));
    setAccessibleName(tr("Updates come from the source folder"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(sideInset, topInset, sideInset, 0);
    stack->setSpacing(Spacing::space12);

    stack->addWidget(new palem::PanelLabel(tr("Updates come from the source folder"),
                                           palem::Font::bodySemibold(), this));
    auto* body = new palem::PanelLabel(
        tr("This build of Ferrow was made from source, so it is updated in its source folder, "
           "not by the app."),
        palem::Font::body(), this);
    body->setColor(&palem::Color::textSubdued());
    body->setWordWrap(true);
    stack->addWidget(body);
    stack->addWidget(new CommandBox(command(), this));
    stack->addWidget(new palem::PalemSettingsNote(
        tr("Built-in updates turn on by themselves once Ferrow is signed by its team."), this));
}

} // namespace ferrow
