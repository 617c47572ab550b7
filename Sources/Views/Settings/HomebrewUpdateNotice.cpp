/*
 * Stacks a heading, an explanation, a boxed command and a closing note into a static notice.
 * Nothing in it changes after construction and it sends no signals; the command is there to be
 * copied and is not run from here. The text of the command comes from one static function, so what
 * is displayed and what other callers get are the same string.
 */
#include "Views/Settings/HomebrewUpdateNotice.h"

#include "PalemDesign/Components/PalemCard.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;

// Off the spacing scale: the notice's side and top insets, the command's vertical
// ones inside its box.
constexpr int sideInset = 22;
constexpr int topInset = 6;
constexpr int commandVerticalInset = 10;

// The command as plain text that can be selected, on the library's bordered rounded surface.
QWidget* commandBox(const QString& command, QWidget* parent) {
    auto* inside = new QWidget;
    auto* padding = new QVBoxLayout(inside);
    padding->setContentsMargins(Spacing::space12, commandVerticalInset, Spacing::space12,
                                commandVerticalInset);
    auto* text = new QLabel(inside);
    text->setObjectName(QStringLiteral("settings.updates.command"));
    // QLabel otherwise guesses the format from the text; a command has to appear exactly as it
    // would be typed.
    text->setTextFormat(Qt::PlainText);
    text->setText(command);
    text->setFont(palem::Font::monoBody());
    // Both flags are needed for the command to be selected with the keyboard as well as the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    padding->addWidget(text);
    return new palem::PalemCard(inside, true, parent);
}

} // namespace

const QString& HomebrewUpdateNotice::command() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The && makes the second command run only if the pull succeeded.
    static const QString text = QStringLiteral("git pull && make run");
    return text;
}

HomebrewUpdateNotice::HomebrewUpdateNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings.updates.homebrew"));
    // A plain container has no text of its own to announce, so it takes the heading's wording;
    // change the two together.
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
    // Without wrapping, this long sentence would ask for its whole length as the width.
    body->setWordWrap(true);
    stack->addWidget(body);
    stack->addWidget(commandBox(command(), this));
    stack->addWidget(new palem::PalemSettingsNote(
        tr("Built-in updates turn on by themselves once Ferrow is signed by its team."), this));
}

} // namespace ferrow
