/*
 * Builds an item's context menu in two steps. lines() decides as plain data which entries the item
 * gets and in what order; menu() turns each line into a separator or an action that stores its
 * entry and, when triggered, calls the session or the model. entryOf() and action() read the
 * stored entry back, so an action can be found without comparing translated or shortened titles.
 */
#include "Views/Switcher/SwitcherItemMenu.h"

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "PalemDesign/Utilities/MenuText.h"
#include "PalemDesign/Utilities/OneLine.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>

namespace ferrow {
namespace {

// Wider titles are shortened so that a long app name cannot stretch the menu across the screen.
constexpr int maxTitleWidth = 420;

QString tr(const char* text) {
    return QCoreApplication::translate("SwitcherItemMenu", text);
}

} // namespace

// A line without an entry is a separator. For an unpinned item and a known starting app, a window
// gets 10 lines, separators included, and a tab 8, as closing and minimising are offered for
// windows alone.
std::vector<SwitcherItemMenu::Line> SwitcherItemMenu::lines(const SwitcherViewModel& model,
                                                            const SwitcherItem& item) {
    const QString app = palem::oneLine(item.app.name);
    const bool isWindow = std::holds_alternative<WindowTarget>(item.target);
    const bool isTab = std::holds_alternative<TabTarget>(item.target);

    std::vector<Line> result;
    // Anything that is not a tab takes the window wording, while the two window entries below ask
    // for a WindowTarget.
    result.push_back({Entry::switchTo, isTab ? tr("Switch to Tab") : tr("Switch to Window")});
    if (isWindow) {
        result.push_back({Entry::closeWindow, tr("Close Window")});
        result.push_back({Entry::minimise, tr("Minimise")});
    }
    result.push_back({Entry::hideApp, tr("Hide %1").arg(app)});
    result.push_back({Entry::quitApp, tr("Quit %1").arg(app)});
    result.push_back({std::nullopt, {}});
    // A pinned item simply lacks this line; the separator above still has the never-show line
    // after it.
    if (!item.isPinned)
        result.push_back({Entry::pin, tr("Pin %1").arg(app)});
    result.push_back({Entry::neverShow, tr("Never Show %1").arg(app)});
    // The rule is named after the app the switch started from, not the item's own app, so it
    // depends on the session's layout at the time the menu is built.
    if (const auto& from = model.session().layout().fromApp) {
        result.push_back({std::nullopt, {}});
        result.push_back(
            {Entry::addRule, tr("Add a Rule for %1\u2026").arg(palem::oneLine(from->name))});
    }
    return result;
}

// The menu has no parent: the caller owns it and must keep it alive while it is open, because
// popup() returns at once. The actions and their connections go with it.
std::unique_ptr<QMenu> SwitcherItemMenu::menu(SwitcherViewModel& model, const SwitcherItem& item) {
    auto menu = std::make_unique<QMenu>();
    const QFontMetrics metrics(menu->font());
    for (const Line& line : lines(model, item)) {
        if (!line.entry) {
            menu->addSeparator();
            continue;
        }
        // Measured in the menu's own font. A title that fits into 420 pixels comes back unchanged,
        // so the comparison below tells whether it was cut.
        const QString shown = metrics.elidedText(line.title, Qt::ElideRight, maxTitleWidth);
        QAction* action = menu->addAction(palem::menuText(shown));
        // Stored as a plain int because entryOf() accepts no other type.
        action->setData(static_cast<int>(*line.entry));
        if (shown != line.title)
            action->setToolTip(line.title);
        // The model outlives every menu; the item is copied so a rebuilt layout cannot move it.
        QObject::connect(action, &QAction::triggered, menu.get(),
                         [&model, item, entry = *line.entry] {
                             // Looked up when the action is triggered. Window and app actions go
                             // to the session with the item's target; pinning and hiding for good
                             // go to the model with its app.
                             SwitchSession& session = model.session();
                             switch (entry) {
                             case Entry::switchTo:
                                 session.choose(item.target);
                                 break;
                             case Entry::closeWindow:
                                 session.perform(WindowAction::close, item.target);
                                 break;
                             case Entry::minimise:
                                 session.perform(WindowAction::minimize, item.target);
                                 break;
                             case Entry::hideApp:
                                 session.perform(WindowAction::hideApp, item.target);
                                 break;
                             case Entry::quitApp:
                                 session.perform(WindowAction::quitApp, item.target);
                                 break;
                             case Entry::pin:
                                 model.pin(item.app);
                                 break;
                             case Entry::neverShow:
                                 model.neverShow(item.app);
                                 break;
                             case Entry::addRule:
                                 model.addRule();
                                 break;
                             }
                         });
    }
    return menu;
}

// Gives nothing for separators and for actions whose data is not an int, such as one that never
// had data set.
std::optional<SwitcherItemMenu::Entry> SwitcherItemMenu::entryOf(const QAction& action) {
    if (action.isSeparator() || action.data().typeId() != QMetaType::Int)
        return std::nullopt;
    const int value = action.data().toInt();
    // Takes addRule as the highest entry: one declared with a greater value would be rejected
    // here, and action() could not find it.
    if (value < 0 || value > static_cast<int>(Entry::addRule))
        return std::nullopt;
    return static_cast<Entry>(value);
}

// Returns the first match, or null when the menu lacks the entry, as with closeWindow on a tab. An
// empty result of entryOf() equals no entry, so separators are passed over. The pointer is
// borrowed from the menu.
QAction* SwitcherItemMenu::action(const QMenu& menu, Entry entry) {
    for (QAction* candidate : menu.actions()) {
        if (entryOf(*candidate) == entry)
            return candidate;
    }
    return nullptr;
}

} // namespace ferrow
