/*
 * Shows the outcome of an update check as a dialog in one of three kinds, with the presenter
 * keeping at most one open at a time. Only the update kind asks for a decision: its buttons, and
 * reject() while no answer has been given, go through answer(), which calls the handler and then
 * closes the dialog. The other kinds have a single OK button and report nothing back.
 */
#include "Views/Updater/UpdateCheckDialog.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/ProminentButton.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;
using Kind = UpdateCheckDialog::Kind;

// The switch has no default, so compilers can warn about a new kind that is not handled. The error
// title stands after it, so every path returns a text.
QString titleFor(Kind kind) {
    switch (kind) {
    case Kind::update:
        return QObject::tr("A new version of Ferrow is ready");
    case Kind::upToDate:
        return QObject::tr("You're up to date");
    case Kind::error:
        break;
    }
    return QObject::tr("The update check failed");
}

// The meaning of text depends on the kind: the version for an update, unused when up to date, and
// the whole message for an error.
QString messageFor(Kind kind, const QString& text) {
    switch (kind) {
    case Kind::update:
        return QObject::tr("Ferrow %1 has been downloaded and checked. It can be installed the "
                           "next time you quit Ferrow.")
            .arg(text);
    case Kind::upToDate:
        return QObject::tr("Ferrow is the newest version available.");
    case Kind::error:
        break;
    }
    return text;
}

// With auto-default off, a button does not become the default by getting the focus. Return
// therefore stays with the one button the caller marks with setDefault().
QPushButton* addButton(QHBoxLayout* row, QPushButton* button, const char* name) {
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

UpdateCheckDialog::UpdateCheckDialog(Kind kind, const std::string& text,
                                     std::function<void(Choice)> onAnswer, QWidget* parent)
    : QDialog(parent), kind_(kind), answer_(std::move(onAnswer)) {
    setObjectName(QStringLiteral("updateCheck"));
    setWindowTitle(tr("Software Update"));
    setFixedWidth(dialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::space24, Spacing::space24, Spacing::space24,
                               Spacing::space24);
    column->setSpacing(Spacing::space16);

    auto* title = new palem::PanelLabel(titleFor(kind), palem::Font::title2(), this);
    title->setObjectName(QStringLiteral("updateCheck.title"));
    title->setWordWrap(true);
    column->addWidget(title);

    auto* message = new palem::PanelLabel(messageFor(kind, QString::fromStdString(text)),
                                          palem::Font::body(), this);
    message->setObjectName(QStringLiteral("updateCheck.message"));
    message->setColor(&palem::Color::textSecondary());
    message->setWordWrap(true);
    message->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(message);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::space8);
    if (kind != Kind::update) {
        buttons->addStretch(1);
        auto* done =
            addButton(buttons, new palem::ProminentButton(tr("OK"), this), "updateCheck.ok");
        done->setDefault(true);
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
    } else {
        // The stretch after this button keeps it at the leading edge, apart from the other two.
        auto* skip =
            addButton(buttons, new QPushButton(tr("Skip This Version"), this), "updateCheck.skip");
        buttons->addStretch(1);
        auto* later =
            addButton(buttons, new QPushButton(tr("Remind Me Later"), this), "updateCheck.later");
        auto* install = addButton(buttons, new palem::ProminentButton(tr("Install on Quit"), this),
                                  "updateCheck.installOnQuit");
        install->setDefault(true);
        connect(skip, &QPushButton::clicked, this,
                [this] { this->answer(Choice::skipThisVersion); });
        connect(later, &QPushButton::clicked, this, [this] { this->answer(Choice::remindLater); });
        connect(install, &QPushButton::clicked, this,
                [this] { this->answer(Choice::installOnQuit); });
    }
    column->addLayout(buttons);
}

// Escape and closing the window arrive here. An unanswered update counts as "remind me later";
// once answer_ is empty, or for the other kinds, the dialog just closes.
void UpdateCheckDialog::reject() {
    if (kind_ == Kind::update && answer_)
        answer(Choice::remindLater);
    else
        QDialog::reject();
}

// The handler is taken out of answer_ before it runs, so it is called at most once. If it closes
// the dialog itself, reject() finds answer_ empty and goes to the base class instead of answering
// again.
void UpdateCheckDialog::answer(Choice choice) {
    auto handler = std::exchange(answer_, nullptr);
    if (handler)
        handler(choice);
    done(choice == Choice::installOnQuit ? QDialog::Accepted : QDialog::Rejected);
}

// Deletion is left to the event loop and does not pass through reject(), so an update still
// unanswered gets no "remind me later" from here.
UpdateCheckDialogPresenter::~UpdateCheckDialogPresenter() {
    if (current_)
        current_->deleteLater();
}

void UpdateCheckDialogPresenter::showUpdate(const std::string& displayVersion,
                                            std::function<void(Choice)> answer) {
    show(new UpdateCheckDialog(Kind::update, displayVersion, std::move(answer), parent_));
}

void UpdateCheckDialogPresenter::showUpToDate() {
    show(new UpdateCheckDialog(Kind::upToDate, {}, nullptr, parent_));
}

void UpdateCheckDialogPresenter::showError(const std::string& description) {
    show(new UpdateCheckDialog(Kind::error, description, nullptr, parent_));
}

// Closing a visible dialog runs its reject(), so a replaced update that is still unanswered
// reports remindLater before the new dialog opens. open() returns at once, which is why choices
// come back through the handler and not as a return value.
void UpdateCheckDialogPresenter::show(UpdateCheckDialog* dialog) {
    if (current_)
        current_->close();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    current_ = dialog;
    dialog->open();
}

} // namespace ferrow
