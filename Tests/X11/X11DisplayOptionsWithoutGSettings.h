/*
 * Runs a table of XSETTINGS properties against the display options in a process whose GSettings
 * schemas have been swapped out. A test program takes part by including this header and
 * registering a WithoutGSettings environment with its schema files. That environment prepares the
 * folder and one X server before the first test, and shares the server and the compile result
 * through static members. Each row then opens its own connection, options and settings manager on
 * that server.
 */
#pragma once

// The display options where GSettings cannot tell them, with the schemas a test program puts in
// place of the system's: nothing aborts, the manager's XSETTINGS tell both options, and without
// a manager both are off.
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
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow::testing {

using PropertyBytes = std::vector<std::uint8_t>;

// GIO looks for schemas once, in the data folders it first sees: here, one holding only the
// given schema sources, compiled.
class WithoutGSettings : public ::testing::Environment {
public:
    explicit WithoutGSettings(std::vector<std::filesystem::path> schemas)
        : schemas_(std::move(schemas)) {}

    void SetUp() override {
        data_ = std::make_unique<TemporaryDirectory>();
        const auto folder = *data_ / "glib-2.0" / "schemas";
        std::filesystem::create_directories(folder);
        for (const auto& schema : schemas_)
            std::filesystem::copy_file(schema, folder / schema.filename());
        // With no schemas there is nothing to compile, and compiled_ keeps its initial true, so
        // the tests' first assertion still holds.
        if (!schemas_.empty())
            compiled_ = std::system(("glib-compile-schemas " + folder.string()).c_str()) == 0;
        // Both data variables point at the temporary folder, and the extra schema folder is unset,
        // so no schema of the system or the user is found. This has to happen before anything in
        // the process uses GSettings, as later changes would go unseen.
        setenv("XDG_DATA_DIRS", data_->path().c_str(), 1);
        setenv("XDG_DATA_HOME", data_->path().c_str(), 1);
        unsetenv("GSETTINGS_SCHEMA_DIR");
        server_ = std::make_unique<XServer>(XServer::Options{.windowManager = false});
    }
    void TearDown() override {
        server_.reset();
        data_.reset();
    }
    static const XServer& server() { return *server_; }
    static bool compiled() { return compiled_; }

private:
    std::vector<std::filesystem::path> schemas_;
    std::unique_ptr<TemporaryDirectory> data_;
    // Static because GoogleTest owns the environment object and the tests have no pointer to it.
    static inline bool compiled_ = true;
    static inline std::unique_ptr<XServer> server_;
};

struct Row {
    const char* name;
    std::optional<PropertyBytes> xsettings;
    bool reduceMotion;
    bool increaseContrast;
};

// Lets a failing row print its name instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// The rows cover each option alone, a theme name matched in any case and inside a longer name, and
// a theme of the wrong type, which counts as not told.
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
         // The XSETTINGS header takes 12 bytes (byte order and padding 4, serial 4, count 4), so
         // index 12 is the first setting's type. Both settings would turn an option on, yet both
         // are expected off: one bad entry discards the whole property.
         bytes[12] = 9; // an unknown type
         return bytes;
     }(),
     false, false},
};

class WithoutGSettingsTest : public ::testing::TestWithParam<Row> {};

TEST_P(WithoutGSettingsTest, TheManagerTellsBothOptions) {
    ASSERT_TRUE(WithoutGSettings::compiled()) << "glib-compile-schemas failed";
    ASSERT_TRUE(WithoutGSettings::server().isRunning()) << WithoutGSettings::server().failure();
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    auto opened = platform::x11::XConnection::open(queue);
    ASSERT_TRUE(opened.connection) << opened.reason;
    platform::x11::X11DisplayOptions options(*opened.connection);
    // Made after the options, so they have to notice a manager that appears later. In the
    // NoManager row it connects but publishes nothing.
    XSettingsManager manager;
    ASSERT_TRUE(manager.isConnected());
    const auto& row = GetParam();
    if (row.xsettings)
        manager.publish(*row.xsettings);
    EXPECT_EQ(options.accessibilityDisplayShouldReduceMotion(), row.reduceMotion);
    EXPECT_EQ(options.accessibilityDisplayShouldIncreaseContrast(), row.increaseContrast);
}

INSTANTIATE_TEST_SUITE_P(Sources, WithoutGSettingsTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace ferrow::testing
