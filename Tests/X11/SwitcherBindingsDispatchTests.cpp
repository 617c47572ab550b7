// The manager told by its announced name: which bindings Ferrow can change, and what the user
// is told to unbind by hand where it cannot.
#include "X11/SwitcherBindingsDispatch.h"

#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

namespace ferrow::platform::x11 {
namespace {

struct ManagerRow {
    const char* name;
    std::optional<std::string> announced;
    // The bindings' manager; none where Ferrow cannot change them.
    std::optional<std::string> bindings;
    // A word the unbind-by-hand line holds where it cannot.
    const char* named;
};

void PrintTo(const ManagerRow& row, std::ostream* out) {
    *out << row.name;
}

class ManagerDispatch : public ::testing::TestWithParam<ManagerRow> {};

TEST_P(ManagerDispatch, PicksTheManagersBindingsOrNone) {
    const auto& row = GetParam();
    testing::XServer server({.windowManager = false});
    ASSERT_TRUE(server.isRunning()) << server.failure();
    std::shared_ptr<ManagerConnection> connection = ManagerConnection::open();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->windowManagerName(), std::nullopt) << "no manager runs here";

    auto bindings = makeSwitcherBindings(row.announced, connection);
    EXPECT_EQ(bindings ? std::optional(bindings->manager()) : std::nullopt, row.bindings);
    if (!row.bindings) {
        const auto line = unbindByHandText(row.announced);
        EXPECT_NE(line.find("Alt+Tab"), std::string::npos) << line;
        EXPECT_NE(line.find(row.named), std::string::npos) << line;
    }
    EXPECT_FALSE(makeSwitcherBindings(row.announced, nullptr)) << "no display, no bindings";
}

INSTANTIATE_TEST_SUITE_P(
    Managers, ManagerDispatch,
    ::testing::Values(ManagerRow{"Openbox", "Openbox", "openbox", ""},
                      ManagerRow{"OpenboxAnyCase", "openbox", "openbox", ""},
                      ManagerRow{"KWin", "KWin", std::nullopt, "KDE"},
                      ManagerRow{"Unknown", "Enlightenment", std::nullopt, "Enlightenment"},
                      ManagerRow{"Unnamed", "", std::nullopt, "the window manager"},
                      ManagerRow{"None", std::nullopt, std::nullopt, "No window manager"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow::platform::x11
