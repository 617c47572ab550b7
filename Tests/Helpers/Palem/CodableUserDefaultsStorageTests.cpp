/*
 * Checks a storage that keeps one value of a given type under a key in the user defaults, as JSON
 * text in a byte value. save encodes and answers false if it cannot, load decodes and answers
 * nothing if the entry is absent, of another kind or does not fit the type, and remove deletes the
 * entry. The tests also look into the defaults directly, to see that a failed load or save left
 * the entry alone.
 */
#include "Helpers/Palem/CodableUserDefaultsStorage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace palem {
namespace {

using ferrow::platform::Bytes;
using ferrow::platform::InMemoryUserDefaults;

struct Window {
    std::string title;
    std::int64_t width = 0;
    std::vector<std::string> tags;
    friend bool operator==(const Window&, const Window&) = default;
};

void to_json(nlohmann::json& json, const Window& window) {
    json = {{"title", window.title}, {"width", window.width}, {"tags", window.tags}};
}
void from_json(const nlohmann::json& json, Window& window) {
    // at throws when the field is missing or the JSON is no object, and get_to throws when the
    // type is wrong. load has to turn these into no value, which the rows below rely on.
    json.at("title").get_to(window.title);
    json.at("width").get_to(window.width);
    json.at("tags").get_to(window.tags);
}

Bytes bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

const std::string key = "palem.window";

TEST(CodableUserDefaultsStorage, LoadAnswersWhatWasSavedAndNothingAfterRemove) {
    InMemoryUserDefaults defaults;
    CodableUserDefaultsStorage<Window> storage(key, defaults);
    EXPECT_EQ(storage.load(), std::nullopt);

    const Window saved{"Notes — “draft”", 640, {"a", "b"}};
    ASSERT_TRUE(storage.save(saved));
    EXPECT_EQ(storage.load(), saved);
    // Another storage over the same key reads the same value: the defaults hold it.
    EXPECT_EQ((CodableUserDefaultsStorage<Window>(key, defaults).load()), saved);

    storage.remove();
    EXPECT_EQ(storage.load(), std::nullopt);
    EXPECT_EQ(defaults.object(key), std::nullopt);
}

struct StoredCase {
    const char* name;
    // Optional so that it compares directly with the answer of object; each row must set it,
    // because the test dereferences it.
    std::optional<ferrow::platform::DefaultsValue> stored;
};

void PrintTo(const StoredCase& row, std::ostream* out) {
    *out << row.name;
}

class CodableUserDefaultsStorageUndecodable : public ::testing::TestWithParam<StoredCase> {};

// What does not decode reads as nothing, and is left where it is.
TEST_P(CodableUserDefaultsStorageUndecodable, LoadsNothingAndKeepsTheData) {
    InMemoryUserDefaults defaults;
    defaults.setObject(key, *GetParam().stored);
    CodableUserDefaultsStorage<Window> storage(key, defaults);
    EXPECT_EQ(storage.load(), std::nullopt);
    EXPECT_EQ(defaults.object(key), GetParam().stored);
}

// "NotData" holds text that would decode well, but as a string and not as bytes, so the kind of
// the stored value counts before its content.
INSTANTIATE_TEST_SUITE_P(
    Stored, CodableUserDefaultsStorageUndecodable,
    ::testing::Values(StoredCase{"NotJSON", bytes("{title:")}, StoredCase{"Empty", bytes("")},
                      StoredCase{"WrongShape", bytes(R"(["title", 1])")},
                      StoredCase{"MissingField", bytes(R"({"title":"x","width":1})")},
                      StoredCase{"WrongFieldType", bytes(R"({"title":1,"width":1,"tags":[]})")},
                      StoredCase{"NotData", std::string(R"({"title":"x","width":1,"tags":[]})")},
                      StoredCase{"Number", std::int64_t{7}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that cannot be written as JSON is refused out loud, and the last good one survives.
TEST(CodableUserDefaultsStorage, SaveThatCannotEncodeAnswersFalseAndKeepsTheStoredValue) {
    InMemoryUserDefaults defaults;
    CodableUserDefaultsStorage<Window> storage(key, defaults);
    const Window good{"Mail", 800, {}};
    ASSERT_TRUE(storage.save(good));

    // 0xE9 alone is not valid UTF-8, and nlohmann's dump throws on such text by default. The
    // failure has to come before the stored value is replaced, or the good one would be lost.
    const Window notUTF8{std::string("Caf\xE9", 4), 800, {}};
    EXPECT_FALSE(storage.save(notUTF8));
    EXPECT_EQ(storage.load(), good);

    storage.remove();
    // The bad text sits inside a list this time, and with nothing stored before, the failed save
    // must not leave an entry behind.
    EXPECT_FALSE(storage.save(Window{"ok", 1, {std::string("\xFF\xFE", 2)}}));
    EXPECT_EQ(defaults.object(key), std::nullopt);
}

TEST(CodableUserDefaultsStorage, PlainValuesRoundTrip) {
    InMemoryUserDefaults defaults;
    CodableUserDefaultsStorage<double> number(key, defaults);
    // 0.1 has no exact binary form, so equality needs enough digits in the text to give back the
    // same double.
    ASSERT_TRUE(number.save(0.1));
    EXPECT_EQ(number.load(), 0.1);
    // The same key read as another type does not decode.
    EXPECT_EQ((CodableUserDefaultsStorage<std::string>(key, defaults).load()), std::nullopt);
    EXPECT_EQ(number.load(), 0.1);
}

} // namespace
} // namespace palem
