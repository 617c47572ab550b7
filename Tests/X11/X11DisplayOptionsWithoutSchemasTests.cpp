// The display options on a system without the desktop's GSettings schemas: nothing aborts, the
// manager's XSETTINGS tell both options, and without a manager both are off.
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/XServer.h"
#include "Tests/Support/XSettingsBytes.h"
#include "Tests/Support/XSettingsManager.h"
#include "X11/X11DisplayOptions.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ferrow;
using ferrow::testing::XSettingsBytes;
using Bytes = std::vector<std::uint8_t>;

// GIO looks for schemas once, in the data folders it first sees: here, empty ones.
class WithoutSchemas : public ::testing::Environment {
public:
    void SetUp() override {
        data_ = std::make_unique<ferrow::testing::TemporaryDirectory>();
        setenv("XDG_DATA_DIRS", data_->path().c_str(), 1);
        setenv("XDG_DATA_HOME", data_->path().c_str(), 1);
        unsetenv("GSETTINGS_SCHEMA_DIR");
        server_ = std::make_unique<ferrow::testing::XServer>(
            ferrow::testing::XServer::Options{.windowManager = false});
    }
    void TearDown() override {
        server_.reset();
        data_.reset();
    }
    static const ferrow::testing::XServer& server() { return *server_; }

private:
    std::unique_ptr<ferrow::testing::TemporaryDirectory> data_;
    static inline std::unique_ptr<ferrow::testing::XServer> server_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WithoutSchemas);

struct Row {
    const char* name;
    std::optional<Bytes> xsettings;
    bool reduceMotion;
    bool increaseContrast;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

const Row kRows[] = {
    {"NoManager", std::nullopt, false, false},
    {"AnimationsOff",
     XSettingsBytes().integer("Gtk/EnableAnimations", 0).string("Net/ThemeName", "Adwaita").bytes(),
     true, false},
    {"HighContrastTheme", XSettingsBytes().string("Net/ThemeName", "HighContrast").bytes(), false,
     true},
    {"HighContrastNamedInAnyCase",
     XSettingsBytes()
         .integer("Gtk/EnableAnimations", 1)
         .string("Net/ThemeName", "Adwaita-highcontrastInverse")
         .bytes(),
     false, true},
    {"ThemeAsAnInteger", XSettingsBytes().integer("Net/ThemeName", 1).bytes(), false, false},
    {"Garbled",
     [] {
         auto bytes = XSettingsBytes()
                          .integer("Gtk/EnableAnimations", 0)
                          .string("Net/ThemeName", "HighContrast")
                          .bytes();
         bytes[12] = 9; // an unknown type
         return bytes;
     }(),
     false, false},
};

class WithoutSchemasTest : public ::testing::TestWithParam<Row> {};

TEST_P(WithoutSchemasTest, TheManagerTellsBothOptions) {
    ASSERT_TRUE(WithoutSchemas::server().isRunning()) << WithoutSchemas::server().failure();
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    auto opened = platform::x11::XConnection::open(queue);
    ASSERT_TRUE(opened.connection) << opened.reason;
    platform::x11::X11DisplayOptions options(*opened.connection);
    ferrow::testing::XSettingsManager manager;
    ASSERT_TRUE(manager.isConnected());
    const auto& row = GetParam();
    if (row.xsettings)
        manager.publish(*row.xsettings);
    EXPECT_EQ(options.accessibilityDisplayShouldReduceMotion(), row.reduceMotion);
    EXPECT_EQ(options.accessibilityDisplayShouldIncreaseContrast(), row.increaseContrast);
}

INSTANTIATE_TEST_SUITE_P(Sources, WithoutSchemasTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
