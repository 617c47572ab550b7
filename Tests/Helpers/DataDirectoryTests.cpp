/*
 * Checks the path chosen for the app's data: a folder named com.ferrow.app under XDG_DATA_HOME, or
 * under .local/share in HOME when that variable is unset, empty or relative. The tests change the
 * real environment through scoped objects that put it back at the end, so the function must be
 * called while they live.
 */
#include "Helpers/DataDirectory.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace ferrow;
namespace fs = std::filesystem;

namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before assign runs, as setenv may invalidate the pointer that
        // getenv returned. A variable that was unset leaves saved_ empty, and the destructor then
        // unsets it again.
        if (const char* old = std::getenv(name))
            saved_ = old;
        assign(value);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { assign(saved_); }

private:
    void assign(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    // Just the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace

TEST(DataDirectory, IsTheAppFolderInTheUserDataFolder) {
    struct Row {
        const char* name;
        std::optional<std::string> dataHome;
        fs::path expected;
    };
    for (const auto& row : std::vector<Row>{
             {"XDG_DATA_HOME set", "/srv/data", "/srv/data/com.ferrow.app"},
             {"XDG_DATA_HOME unset", std::nullopt, "/home/ann/.local/share/com.ferrow.app"},
             {"XDG_DATA_HOME empty", "", "/home/ann/.local/share/com.ferrow.app"},
             {"XDG_DATA_HOME relative", "data", "/home/ann/.local/share/com.ferrow.app"},
         }) {
        SCOPED_TRACE(row.name);
        ScopedVariable home("HOME", "/home/ann");
        ScopedVariable dataHome("XDG_DATA_HOME", row.dataHome);
        EXPECT_EQ(makeDataDirectory(), row.expected);
    }
}

TEST(DataDirectory, CreatesNothing) {
    ferrow::testing::TemporaryDirectory directory;
    ScopedVariable dataHome("XDG_DATA_HOME", (directory / "missing").string());
    const auto dataDirectory = makeDataDirectory();
    EXPECT_EQ(dataDirectory, directory / "missing" / "com.ferrow.app");
    EXPECT_FALSE(fs::exists(directory / "missing"));
}
