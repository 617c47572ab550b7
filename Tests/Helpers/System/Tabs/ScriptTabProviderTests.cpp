// Reading printed listings into tabs (ids, hosts, titles, failures), and the provider's round
// trips through the script runner.

#include "Helpers/System/Tabs/ScriptTabProvider.h"

#include "Helpers/System/Tabs/TabScripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ferrow;
using Family = ScriptTabProvider::Family;

namespace {

std::vector<TabInfo> parsed(const std::string& text, const std::string& bundleID = "b",
                            ProcessID pid = 7) {
    auto result = ScriptTabProvider::parse(text, bundleID, pid);
    if (auto* error = std::get_if<TabError>(&result)) {
        ADD_FAILURE() << "listing failed: " << std::get<std::string>(error->reason);
        return {};
    }
    return std::get<std::vector<TabInfo>>(result);
}

std::vector<std::string> ids(const std::vector<TabInfo>& tabs) {
    std::vector<std::string> out;
    for (const auto& tab : tabs)
        out.push_back(tab.key.id);
    return out;
}

TEST(ScriptTabProviderParse, NoWindowsGiveNoTabs) {
    EXPECT_TRUE(parsed("[]").empty());
}

TEST(ScriptTabProviderParse, MakesTabsInRowOrder) {
    auto tabs = parsed(R"([
        {"window": 1, "tab": 0, "active": false, "id": "42", "url": "https://www.a.com/x",
         "title": "A", "extra": [1, {"window": "x", "tab": [true]}], "more": {"active": 3}},
        {"window": 0, "tab": 3, "active": true, "id": "7", "url": "https://b.org", "title": "B"}
    ])",
                       "com.google.Chrome", 99);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0], (TabInfo{TabKey{"com.google.Chrome", "42"}, 99, "A", "a.com", 1, 0, false}));
    EXPECT_EQ(tabs[1], (TabInfo{TabKey{"com.google.Chrome", "7"}, 99, "B", "b.org", 0, 3, true}));
}

TEST(ScriptTabProviderParse, TabsWithoutIdCountPerAddress) {
    auto tabs = parsed(R"([
        {"window": 0, "tab": 0, "active": true, "url": "https://a.com/", "title": "A"},
        {"window": 0, "tab": 1, "active": false, "url": "https://b.com/", "title": "B"},
        {"window": 1, "tab": 0, "active": true, "url": "https://a.com/", "title": "A"},
        {"window": 1, "tab": 1, "active": false, "id": "", "url": "https://a.com/p#top"},
        {"window": 1, "tab": 2, "active": false, "id": "own", "url": "https://a.com/"},
        {"window": 1, "tab": 3, "active": false, "url": "https://a.com/p#top"},
        {"window": 1, "tab": 4, "active": false},
        {"window": 1, "tab": 5, "active": false, "url": null, "id": null}
    ])");
    EXPECT_EQ(ids(tabs), (std::vector<std::string>{"https://a.com/#0", "https://b.com/#0",
                                                   "https://a.com/#1", "https://a.com/p#top#0",
                                                   "own", "https://a.com/p#top#1", "#0", "#1"}));
}

TEST(ScriptTabProviderParse, SecondTabOnAnAddressActivatesTheSecondSuchTab) {
    auto tabs = parsed(R"([
        {"window": 0, "tab": 0, "active": true, "url": "https://a.com/p#top", "title": "A"},
        {"window": 1, "tab": 0, "active": true, "url": "https://a.com/p#top", "title": "A"}
    ])",
                       "com.apple.Safari");
    ASSERT_EQ(tabs.size(), 2u);
    auto script = TabScripts::activate(Family::safari, tabs[1]);
    EXPECT_NE(script.find("let left = 1;"), std::string::npos) << script;
    EXPECT_NE(script.find("!== \"https://a.com/p#top\") return;"), std::string::npos) << script;
}

struct TitleRow {
    const char* name;
    std::string row; // the members after "window", "tab" and "active"
    std::string title;
    std::optional<std::string> host;
};

class ScriptTabProviderTitle : public ::testing::TestWithParam<TitleRow> {};

TEST_P(ScriptTabProviderTitle, FallsBackToTheHostThenUntitled) {
    auto tabs = parsed(R"([{"window": 0, "tab": 0, "active": true)" + GetParam().row + "}]");
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].title, GetParam().title);
    EXPECT_EQ(tabs[0].host, GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScriptTabProviderTitle,
    ::testing::Values(
        TitleRow{"OwnTitle", R"(, "url": "https://www.a.com/", "title": "Home")", "Home", "a.com"},
        TitleRow{"EmptyTitleTakesHost", R"(, "url": "https://www.a.com/", "title": "")", "a.com",
                 "a.com"},
        TitleRow{"NullTitleTakesHost", R"(, "url": "https://a.com/", "title": null)", "a.com",
                 "a.com"},
        TitleRow{"NoHostIsUntitled", R"(, "url": "about:blank", "title": "")", "Untitled",
                 std::nullopt},
        TitleRow{"FileAddressIsUntitled", R"(, "url": "file:///tmp/x.html")", "Untitled",
                 std::nullopt},
        TitleRow{"NoAddressIsUntitled", "", "Untitled", std::nullopt},
        TitleRow{"NotAnAddress", R"(, "url": "not a url")", "Untitled", std::nullopt},
        TitleRow{"AddressWithoutScheme", R"(, "url": "a.com/x")", "Untitled", std::nullopt},
        TitleRow{"OnlyWww", R"(, "url": "https://www./x")", "Untitled", std::nullopt},
        TitleRow{"WwwOnlyAtTheStart", R"(, "url": "https://a.www.com/")", "a.www.com", "a.www.com"},
        TitleRow{"UserInformation", R"(, "url": "https://user:p%40ss@www.a.com/")", "a.com",
                 "a.com"},
        TitleRow{"UserInformationLooksLikeHost", R"(, "url": "https://b.com@a.com/")", "a.com",
                 "a.com"},
        TitleRow{"Port", R"(, "url": "http://www.a.com:8080/x")", "a.com", "a.com"},
        TitleRow{"IPv6", R"(, "url": "http://[::1]:8080/")", "::1", "::1"},
        TitleRow{"IPv4", R"(, "url": "http://127.0.0.1/")", "127.0.0.1", "127.0.0.1"},
        TitleRow{"IDN", R"(, "url": "https://www.bücher.de/")", "bücher.de", "bücher.de"},
        TitleRow{"Punycode", R"(, "url": "https://xn--bcher-kva.de/")", "xn--bcher-kva.de",
                 "xn--bcher-kva.de"},
        TitleRow{"OtherScheme", R"(, "url": "chrome-extension://abc/p.html")", "abc", "abc"},
        TitleRow{"TerminalCustomTitle", R"(, "id": "/dev/ttys001", "title": "build")", "build",
                 std::nullopt},
        TitleRow{"TerminalProcessTitle", R"(, "id": "/dev/ttys002", "title": "zsh")", "zsh",
                 std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(ScriptTabProviderParse, UnreadMembersMayHoldAnyJSON) {
    auto tabs = parsed("\xEF\xBB\xBF"
                       R"([{"window": 2, "tab": 1, "active": false, "id": "9",
        "size": 1e400, "tags": [[], {}, null, "x"], "title": "T", "url": null}])");
    EXPECT_EQ(tabs,
              (std::vector<TabInfo>{TabInfo{TabKey{"b", "9"}, 7, "T", std::nullopt, 2, 1, false}}));
}

TEST(ScriptTabProviderParse, TerminalRowsKeepTheirDevicesAsIds) {
    auto tabs = parsed(R"([
        {"window": 0, "tab": 0, "active": true, "id": "/dev/ttys001", "title": "Terminal"},
        {"window": 0, "tab": 1, "active": false, "id": "/dev/ttys002", "title": "vim"}
    ])",
                       "com.apple.Terminal");
    EXPECT_EQ(ids(tabs), (std::vector<std::string>{"/dev/ttys001", "/dev/ttys002"}));
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].title, "Terminal");
    EXPECT_EQ(tabs[0].host, std::nullopt);
}

struct BadListing {
    const char* name;
    std::string text;
};

class ScriptTabProviderBadListing : public ::testing::TestWithParam<BadListing> {};

TEST_P(ScriptTabProviderBadListing, FailsTheWholeListing) {
    auto result = ScriptTabProvider::parse(GetParam().text, "b", 1);
    ASSERT_TRUE(std::holds_alternative<TabError>(result));
    EXPECT_TRUE(std::holds_alternative<std::string>(std::get<TabError>(result).reason));
}

const std::string good = R"({"window": 0, "tab": 0, "active": true, "url": "https://a.com/"})";

INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptTabProviderBadListing,
    ::testing::Values(
        BadListing{"Empty", ""}, BadListing{"Truncated", "[" + good},
        BadListing{"TrailingText", "[" + good + "] x"}, BadListing{"NotAnArray", good},
        BadListing{"RowNotAnObject", "[" + good + ", 3]"},
        BadListing{"NotUTF8",
                   "[{\"window\": 0, \"tab\": 0, \"active\": true, \"title\": \"\xff\"}]"},
        BadListing{"MissingWindow", "[" + good + R"(, {"tab": 0, "active": true}])"},
        BadListing{"MissingTab", R"([{"window": 0, "active": true}])"},
        BadListing{"MissingActive", R"([{"window": 0, "tab": 0}])"},
        BadListing{"ActiveOnlyInsideAnotherMember",
                   R"([{"window": 0, "tab": 0, "extra": {"active": true}}])"},
        BadListing{"LaterNullWindow",
                   R"([{"window": 0, "tab": 0, "active": true, "window": null}])"},
        BadListing{"RowAsArray", R"([[0, 0, true]])"},
        BadListing{"NestedListing", "[[" + good + "]]"},
        BadListing{"NulByte", "[" + good + "]" + std::string(1, '\0')},
        BadListing{"NullWindow", R"([{"window": null, "tab": 0, "active": true}])"},
        BadListing{"WindowAsText", R"([{"window": "0", "tab": 0, "active": true}])"},
        BadListing{"WindowFraction", R"([{"window": 0.5, "tab": 0, "active": true}])"},
        BadListing{"WindowTooLarge",
                   R"([{"window": 9223372036854775808, "tab": 0, "active": true}])"},
        BadListing{"WindowHuge", R"([{"window": 1e400, "tab": 0, "active": true}])"},
        BadListing{"TabAsBoolean", R"([{"window": 0, "tab": true, "active": true}])"},
        BadListing{"ActiveAsNumber", R"([{"window": 0, "tab": 0, "active": 1}])"},
        BadListing{"IdAsNumber", R"([{"window": 0, "tab": 0, "active": true, "id": 12}])"},
        BadListing{"UrlAsObject", R"([{"window": 0, "tab": 0, "active": true, "url": {}}])"},
        BadListing{"TitleAsArray", R"([{"window": 0, "tab": 0, "active": true, "title": []}])"}),
    [](const auto& info) { return info.param.name; });

// Answers every script with one canned result, at once, and keeps the scripts it was given.
class CannedRunner final : public ScriptRunning {
public:
    explicit CannedRunner(ScriptResult answer) : answer_(std::move(answer)) {}
    void run(const std::string& javaScript, Completion completion) const override {
        scripts.push_back(javaScript);
        completion(answer_);
    }
    mutable std::vector<std::string> scripts;

private:
    ScriptResult answer_;
};

struct Round {
    std::shared_ptr<CannedRunner> runner;
    ScriptTabProvider provider;
    explicit Round(ScriptResult answer, Family family = Family::chromium)
        : runner(std::make_shared<CannedRunner>(std::move(answer))),
          provider(family, {"com.google.Chrome", "com.brave.Browser"}, runner) {}
};

TEST(ScriptTabProviderRound, ListsThroughTheRunner) {
    Round round(std::string(
        R"([{"window": 0, "tab": 0, "active": true, "id": "5", "url": "https://a.com/", "title": ""}])"));
    int calls = 0;
    TabsResult result;
    round.provider.tabs("com.brave.Browser", 31, [&](TabsResult r) {
        ++calls;
        result = std::move(r);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(round.runner->scripts,
              std::vector<std::string>{TabScripts::list(Family::chromium, "com.brave.Browser")});
    ASSERT_TRUE(std::holds_alternative<std::vector<TabInfo>>(result));
    EXPECT_EQ(std::get<std::vector<TabInfo>>(result),
              (std::vector<TabInfo>{
                  TabInfo{TabKey{"com.brave.Browser", "5"}, 31, "a.com", "a.com", 0, 0, true}}));
}

TEST(ScriptTabProviderRound, RunnerFailuresPassUnchanged) {
    for (const auto& failure : {ScriptError::failed(1), ScriptError::notText(),
                                ScriptError::launchFailed("no interpreter")}) {
        Round round(failure);
        int calls = 0;
        round.provider.tabs("com.google.Chrome", 1, [&](TabsResult result) {
            ++calls;
            EXPECT_EQ(result, TabsResult(TabError{failure}));
        });
        round.provider.activate(
            TabInfo{TabKey{"com.google.Chrome", "1"}, 1, "t", std::nullopt, 0, 0, false},
            [&](TabActivationResult result) {
                ++calls;
                EXPECT_EQ(result, TabActivationResult(TabError{failure}));
            });
        EXPECT_EQ(calls, 2);
    }
}

TEST(ScriptTabProviderRound, MalformedOutputFailsTheListing) {
    Round round(std::string("[{\"window\": \"0\"}]"));
    TabsResult result;
    round.provider.tabs("com.google.Chrome", 1, [&](TabsResult r) { result = std::move(r); });
    EXPECT_TRUE(std::holds_alternative<TabError>(result));
}

TEST(ScriptTabProviderRound, ActivationIgnoresWhatTheScriptPrints) {
    for (const std::string printed : {"true", "false", ""}) {
        Round round(printed, Family::terminal);
        TabInfo tab{
            TabKey{"com.apple.Terminal", "/dev/ttys004"}, 1, "zsh", std::nullopt, 0, 0, false};
        std::optional<TabActivationResult> result;
        round.provider.activate(tab, [&](TabActivationResult r) { result = r; });
        EXPECT_EQ(result, TabActivationResult(std::monostate{}));
        EXPECT_EQ(round.runner->scripts,
                  std::vector<std::string>{TabScripts::activate(Family::terminal, tab)});
    }
}

} // namespace
