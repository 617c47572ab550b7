/*
 * The editing commands live in one table, from which each becomes a QAction, either inside the
 * Edit menu of a new bar or directly on a window. A triggered action looks up the focused control
 * at that moment and climbs its parents until one offers the named slot, so no control is
 * remembered between commands.
 */
#include "Views/App/EditMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QWidget>

#include <array>

namespace ferrow {

namespace {

struct Entry {
    const char* title;
    // The slot of Qt's text controls that the entry calls on the focused control.
    const char* slot;
    QKeySequence keys;
};

const std::array<Entry, 6>& entries() {
    static const std::array<Entry, 6> table{{
        {"Undo", "undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Redo", "redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Cut", "cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Copy", "copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"Paste", "paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"Select All", "selectAll", QKeySequence(Qt::CTRL | Qt::Key_A)},
    }};
    return table;
}

// Like a menu entry without a target: the first control that can take it does.
void sendToFocus(const char* slot) {
    for (QObject* object = QApplication::focusWidget(); object; object = object->parent()) {
        // The lookup needs the full signature, such as "copy()", while invokeMethod takes the bare
        // name. Without a focused control, or with no match up to the top parent, the command does
        // nothing.
        const QByteArray signature = QByteArray(slot) + "()";
        if (object->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(object, slot);
            return;
        }
    }
}

QAction* makeAction(QObject* parent, const Entry& entry) {
    auto* action = new QAction(QString::fromLatin1(entry.title), parent);
    action->setObjectName(QString::fromLatin1(entry.slot));
    action->setShortcut(entry.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // The lambda keeps only the pointer to a string literal, which stays valid however long the
    // action lives.
    QObject::connect(action, &QAction::triggered, [slot = entry.slot] { sendToFocus(slot); });
    return action;
}

} // namespace

std::unique_ptr<QMenuBar> EditMenu::editMenuBar() {
    auto bar = std::make_unique<QMenuBar>();
    // The application-menu slot: no title, no entries.
    bar->addAction(QString());
    auto* edit = bar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("edit"));
    for (std::size_t i = 0; i < entries().size(); ++i) {
        // Index 2 is Cut, so the line parts Undo and Redo from the rest; reordering the table
        // means changing this number.
        if (i == 2)
            edit->addSeparator();
        edit->addAction(makeAction(edit, entries()[i]));
    }
    return bar;
}

// Call it once per window: a second set with the same keys would make each shortcut ambiguous, and
// Qt then triggers neither action.
void EditMenu::install(QWidget& window) {
    for (const auto& entry : entries())
        window.addAction(makeAction(&window, entry));
}

} // namespace ferrow
