// Pinning an app in the settings window as the application runs it: the delegate's own routing
// opens the Order pane over the installed apps of desktop files, the picker pins an app, and the
// real switcher panel, shown through the coordinator over the simulated desktop, lists it next.
#include "Tests/Views/App/AppDelegateScene.h"

#include "Engine/Settings/AppListModel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "Tests/Support/DesktopAppCatalogue.h"
#include "Views/Settings/OrderPinsSection.h"
#include "Views/Settings/OrderSettingsView.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Shared/AppRouter.h"
#include "Views/Switcher/ListRow.h"
#include "Views/Switcher/SwitcherController.h"
#include "Views/Switcher/SwitcherPanel.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ferrow {
namespace {

class PinnedAppScene : public testing::AppDelegateScene {
protected:
    PinnedAppScene() {
        for (const auto& [id, name] :
             {std::pair{"com.apple.mail", "Mail"}, std::pair{"com.apple.Notes", "Notes"},
              std::pair{"org.example.Draft", "Draft"},
              std::pair{"org.example.Terminal", "Terminal"}})
            catalogue.add(id, name);
        installedBundles = &catalogue.bundles();
        usesOwnRouting = true;
        storeOnboarded(true);
        // A fourth app behind the others: the front window is not listed, so with three there
        // would be no place for a pin to move up to.
        harness.desktop.launch(
            {.pid = 504, .bundleIdentifier = "org.example.Terminal", .name = "Terminal"});
        harness.desktop.openWindow({.pid = 504, .title = "Shell"}, false);
        // The list style, whose rows name their apps.
        SettingsStore(*defaults).update([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    }

    SettingsWindow* settingsWindow() {
        return static_cast<AppRouter&>(delegate->router()).settingsView();
    }
    // The names of the panel's rows from top to bottom, and whether each shows as pinned.
    std::vector<std::pair<std::string, bool>> panelRows() {
        auto& panel = delegate->switcherController()->panel();
        std::vector<ListRow*> rows;
        for (auto* row : panel.findChildren<ListRow*>())
            if (row->isVisible())
                rows.push_back(row);
        std::sort(rows.begin(), rows.end(), [&](ListRow* a, ListRow* b) {
            return a->mapTo(&panel, QPoint()).y() < b->mapTo(&panel, QPoint()).y();
        });
        std::vector<std::pair<std::string, bool>> shown;
        for (auto* row : rows)
            shown.emplace_back(row->item().app.name, row->item().isPinned);
        return shown;
    }

    testing::DesktopAppCatalogue catalogue;
};

TEST_F(PinnedAppScene, AnAppPinnedInTheOrderPaneShowsNextInTheSwitcherPanel) {
    launch();
    turn();
    auto& coordinator = delegate->root()->coordinator();
    coordinator.showSwitcher();
    turn();
    const auto before = panelRows();
    ASSERT_EQ(before.size(), 3u);
    // The least recent window's app, behind the previous window and one more.
    const QString last = QString::fromStdString(before.back().first);
    session().cancel();
    turn();

    delegate->router().openSettings(SettingsSection::order);
    turn();
    ASSERT_NE(settingsWindow(), nullptr);
    auto* pane = qobject_cast<OrderSettingsView*>(settingsWindow()->shell().pane());
    ASSERT_NE(pane, nullptr);
    auto& pinList = settingsWindow()->models().pinList();
    ASSERT_TRUE(eventually([&] { return pinList.catalog().size() == 4; }));

    QTest::mouseClick(pane->findChild<QPushButton*>(QStringLiteral("settings.order.pinAnApp")),
                      Qt::LeftButton);
    turn();
    auto* picker = pane->pins().picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->list(), nullptr);
    const auto items = picker->visibleItems();
    const auto pinned = std::find_if(items.begin(), items.end(),
                                     [&](const auto& item) { return item.name == last; });
    ASSERT_NE(pinned, items.end());
    const AppRef app{pinned->id.toStdString(), last.toStdString()};
    auto* list = picker->list();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {},
        list->visualRect(list->model()->index(int(pinned - items.begin()), 0)).center());
    turn();
    QTest::mouseClick(picker->doneButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(settings().current().pins, std::vector<AppRef>{app});

    coordinator.showSwitcher();
    turn();
    const auto after = panelRows();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]) << "the previous window stays first";
    EXPECT_EQ(after[1], (std::pair{app.name, true})) << "the pin comes right after it";
    EXPECT_EQ(after[2], (std::pair{before[1].first, false}));
}

} // namespace
} // namespace ferrow
