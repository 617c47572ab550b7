// The status menu as Qt shows it: the bold header with its mark and detail, then every entry
// with its command, state and key.

#include "Views/MenuBar/StatusMenuBuilder.h"

#include "Tests/Support/ViewTesting.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace ferrow;
using Model = StatusMenuModel;
using Command = Model::Command;
using Mark = Model::Mark;

namespace {

// The third field stays true here. The paused case further down needs it false, with the learning
// entry unticked, and so spells its input out by hand.
Model::Input input(MenuBarIconState state, bool onboarded = true, bool canShow = true) {
    return {state, onboarded, true, SwitcherConfig::defaults(), canShow};
}

// The menu's entries after the header, its detail line and the separator under them.
std::vector<QAction*> entries(QMenu& menu) {
    // Skips exactly three actions: 0 the header, 1 the detail line, 2 the separator. A menu with
    // fewer than three would put the start past the end, so this must only be given a menu the
    // builder has filled.
    auto actions = menu.actions();
    return {actions.begin() + 3, actions.end()};
}

// Gives the first entry carrying the command, or null when the menu has none; the notSetUp case
// relies on that null to show that the learning entry is absent. Separators are passed over
// because a QVariant holding no number reads as 0 from toInt() and would match a command whose
// value is 0.
QAction* entryFor(QMenu& menu, Command command) {
    for (auto* action : entries(menu)) {
        if (!action->isSeparator() && action->data().toInt() == static_cast<int>(command))
            return action;
    }
    return nullptr;
}

// Plain ARGB32 is not premultiplied, so a partly covered edge pixel keeps its full colour channels
// and the colour checks below can read them directly. The mode picks the pixmap Qt would paint for
// an enabled or a disabled action.
QImage drawn(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(QSize(12, 12), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Halves the image's real size instead of assuming 12, as a pixmap made for a dense screen can
// hold more pixels than were asked for.
QRgb centre(const QIcon& icon) {
    const QImage image = drawn(icon);
    return image.pixel(image.width() / 2, image.height() / 2);
}

// The colour where the mark is most opaque.
QColor ink(const QIcon& icon, QIcon::Mode mode) {
    const QImage image = drawn(icon, mode);
    // Starts fully transparent and is replaced only by a strictly more opaque pixel, so the first
    // of several equals wins. An empty drawing leaves 0, which reads as black and fails the green
    // and red minimums in the colour test.
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
        }
    }
    return QColor::fromRgb(best);
}

TEST(StatusMenuBuilder, HeaderIsBoldDisabledAndCarriesTheMarkAndDetail) {
    const Model model(input(MenuBarIconState::on));
    auto menu = StatusMenuBuilder::menu(model, {});
    const auto actions = menu->actions();
    // Stops here if the menu is too short, since the lines below index the first three actions.
    ASSERT_GE(actions.size(), 3);

    auto* header = actions[0];
    EXPECT_EQ(header->text(), QStringLiteral("Ferrow is on"));
    EXPECT_FALSE(header->isEnabled());
    EXPECT_TRUE(header->font().bold());
    EXPECT_FALSE(header->icon().isNull());
    // The header and the detail line carry no command, so code that reads an action's data can
    // tell them from real entries.
    EXPECT_FALSE(header->data().isValid());
    EXPECT_EQ(header->toolTip(), QString::fromStdString("Ferrow is on, " + model.subtitle));

    EXPECT_EQ(actions[1]->text(), QString::fromStdString(model.subtitle));
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[1]->data().isValid());
    EXPECT_TRUE(actions[2]->isSeparator());
}

// Offscreen no backend installs a keyboard layout: the keys still read by their Linux names.
TEST(StatusMenuBuilder, LinesNameTheKeysAsALinuxDesktopDoes) {
    // The model is a temporary that is gone by the next line, so the actions must hold their own
    // texts by then.
    auto menu = StatusMenuBuilder::menu(Model(input(MenuBarIconState::on)), {});
    EXPECT_EQ(menu->actions()[1]->text(),
              QStringLiteral("Alt+Tab switches windows \u00B7 Alt+` within an app"));
    const auto* pause = entryFor(*menu, Command::togglePause);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->toolTip(), QStringLiteral("The desktop\u2019s own switcher answers Alt+Tab"));

    // Assigning replaces the first menu, and its actions go with it: `pause` must not be used from
    // here on.
    menu = StatusMenuBuilder::menu(Model(input(MenuBarIconState::paused)), {});
    EXPECT_EQ(menu->actions()[1]->text(),
              QStringLiteral("The desktop\u2019s own switcher answers Alt+Tab"));
}

TEST(StatusMenuBuilder, EntriesFollowTheRowsWithTheirCommandStateAndKey) {
    const Model model(input(MenuBarIconState::on));
    auto menu = StatusMenuBuilder::menu(model, {});
    const auto built = entries(*menu);
    // Asserted before the loop, because the same index is then used on both the built actions and
    // the model's rows.
    ASSERT_EQ(built.size(), model.rows.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        // Null for a row that is not an item, which the menu must show as a separator in the same
        // place.
        const auto* item = std::get_if<Model::Item>(&model.rows[i]);
        SCOPED_TRACE(i);
        ASSERT_EQ(built[i]->isSeparator(), item == nullptr);
        if (!item)
            continue;
        EXPECT_EQ(built[i]->text(), QString::fromStdString(item->title));
        EXPECT_EQ(built[i]->data().toInt(), static_cast<int>(item->command));
        EXPECT_EQ(built[i]->isEnabled(), item->isEnabled);
        EXPECT_EQ(built[i]->isCheckable(), item->isChecked.has_value());
        // An item without a checked value must be neither checkable nor checked, hence false as
        // the fallback.
        EXPECT_EQ(built[i]->isChecked(), item->isChecked.value_or(false));
        // Compares only whether there is a key; SettingsAndQuitShowTheirKeys checks the exact
        // combinations.
        EXPECT_EQ(built[i]->shortcut().isEmpty(), item->key.empty());
        // Without a subtitle there is nothing to compare: QAction::toolTip() then falls back to a
        // text derived from the entry's own.
        if (item->subtitle) {
            EXPECT_EQ(built[i]->toolTip(), QString::fromStdString(*item->subtitle));
        }
    }
}

// One state and what its menu must show. An empty learnChecked means the learning entry must be
// missing, while true or false means it is there with that tick. The name ends up in both the
// test's name and the screenshot's, so it must be unique and made of letters, digits or
// underscores.
struct StateCase {
    std::string name;
    Model::Input input;
    bool showEnabled;
    std::optional<bool> learnChecked;
};

class StatusMenuStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(StatusMenuStates, ShowAndLearnReflectTheInput) {
    auto menu = StatusMenuBuilder::menu(Model(GetParam().input), {});
    auto* show = entryFor(*menu, Command::showSwitcher);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->isEnabled(), GetParam().showEnabled);
    auto* learn = entryFor(*menu, Command::toggleLearning);
    // Presence is settled first, so the optional is only dereferenced below when it holds a value.
    ASSERT_EQ(learn != nullptr, GetParam().learnChecked.has_value());
    if (learn) {
        EXPECT_TRUE(learn->isCheckable());
        EXPECT_EQ(learn->isChecked(), *GetParam().learnChecked);
    }
    // The menu is never popped up here, so it is given its size by hand before it is captured.
    menu->adjustSize();
    EXPECT_FALSE(ferrow::testing::saveScreenshot(
                     *menu, QString::fromStdString("StatusMenu-" + GetParam().name))
                     .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    , StatusMenuStates,
    ::testing::Values(
        StateCase{"on", input(MenuBarIconState::on), true, true},
        StateCase{"paused",
                  {MenuBarIconState::paused, true, false, SwitcherConfig::defaults(), true},
                  true,
                  false},
        StateCase{"secureInput", input(MenuBarIconState::secureInput, true, false), false, true},
        StateCase{"needsAccessibility", input(MenuBarIconState::needsAccessibility, true, false),
                  false, true},
        StateCase{"notSetUp", input(MenuBarIconState::on, false, false), false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(StatusMenuBuilder, SettingsAndQuitShowTheirKeys) {
    auto menu = StatusMenuBuilder::menu(Model(input(MenuBarIconState::on)), {});
    EXPECT_EQ(entryFor(*menu, Command::settings)->shortcut(),
              QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    EXPECT_EQ(entryFor(*menu, Command::quit)->shortcut(),
              QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    EXPECT_TRUE(entryFor(*menu, Command::about)->shortcut().isEmpty());
}

TEST(StatusMenuBuilder, OpenMenuAnswersSettingsAndQuitKeys) {
    // Declared before the menu, whose handler writes to it by reference, so it is destroyed after
    // the menu.
    std::vector<int> chosen;
    auto menu = StatusMenuBuilder::menu(Model(input(MenuBarIconState::on)), [&](QAction& action) {
        chosen.push_back(action.data().toInt());
    });
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    QTest::keyClick(menu.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_FALSE(menu->isVisible());
    // Choosing an entry closed the menu, so it has to be opened and exposed again before the
    // second key can reach it.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    QTest::keyClick(menu.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(chosen, (std::vector<int>{static_cast<int>(Command::settings),
                                        static_cast<int>(Command::quit)}));
}

TEST(StatusMenuBuilder, ChoosingAnEntryHandsItToTheAction) {
    std::vector<int> chosen;
    auto menu = StatusMenuBuilder::menu(Model(input(MenuBarIconState::on)), [&](QAction& action) {
        chosen.push_back(action.data().toInt());
    });
    // trigger() runs the entry without opening the menu, so this checks the handler alone, apart
    // from key handling.
    entryFor(*menu, Command::toggleLearning)->trigger();
    entryFor(*menu, Command::quit)->trigger();
    EXPECT_EQ(chosen, (std::vector<int>{static_cast<int>(Command::toggleLearning),
                                        static_cast<int>(Command::quit)}));
}

TEST(StatusMenuBuilder, TitlesWithAmpersandsAreShownAsWritten) {
    Model model(input(MenuBarIconState::on));
    model.title = "Tom & Jerry";
    auto menu = StatusMenuBuilder::menu(model, {});
    // Qt takes a single & in an action's text as the mark of a mnemonic and draws && as one &, so
    // the text is stored doubled.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Tom && Jerry"));
}

TEST(StatusMenuBuilder, MarksKeepTheStatesColoursOnTheDisabledHeader) {
    QWidget light;
    // Qt normally greys an icon in disabled mode, and the header is a disabled action. Running
    // both modes shows that green stays green and the warning stays a strong red with little blue.
    for (auto mode : {QIcon::Normal, QIcon::Disabled}) {
        const QColor on = ink(StatusMenuBuilder::image(Mark::on, light), mode);
        EXPECT_GT(on.green(), 150);
        EXPECT_LT(on.red(), 100);
        const QColor warning = ink(StatusMenuBuilder::image(Mark::warning, light), mode);
        EXPECT_GT(warning.red(), 200);
        EXPECT_LT(warning.blue(), 60);
    }
    // The off mark is a ring: its centre stays clear.
    EXPECT_EQ(qAlpha(centre(StatusMenuBuilder::image(Mark::off, light))), 0);
    // value(0) gives an invalid size for an empty list, so an icon without any pixmap fails the
    // comparison instead of being indexed out of range.
    for (auto mark : {Mark::on, Mark::off, Mark::warning, Mark::lock})
        EXPECT_EQ(StatusMenuBuilder::image(mark, light).availableSizes().value(0), QSize(12, 12));
}

} // namespace
