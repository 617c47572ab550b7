/*
 * Checks TabDirectory when listings are answered from several threads at once. The fixture
 * refreshes each Chromium bundle ID, a separate thread answers each listing, and the test thread
 * alone calls the directory and drains its queue. One test drains while the answers come in, the
 * other destroys the directory while some may still be on their way.
 */
#include "Engine/Tabs/TabCatalog.h"
#include "Engine/Tabs/TabDirectory.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/FakeTabProvider.h"
#include "Tests/Support/QueueDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ferrow {
namespace {

class Settings final : public SettingsReading {
public:
    FerrowSettings current() const override {
        FerrowSettings settings;
        for (const auto& id : TabCatalog::chromiumBundleIDs())
            settings.tabApps.push_back({id, id});
        return settings;
    }
};

// The bundle ID is part of the key, so the single tabs of different apps stay distinct and
// allTabs() can be counted against the number of apps.
std::vector<TabInfo> listingOf(const std::string& bundleID) {
    return {{{bundleID, "t1"}, 7, "Title", std::nullopt, 0, 0, true}};
}

class TabDirectoryConcurrencyTest : public ::testing::Test {
protected:
    // Answers every app's listing from its own thread at once.
    std::vector<std::thread> answerAll() {
        std::vector<std::thread> answering;
        for (const auto& id : TabCatalog::chromiumBundleIDs())
            answering.emplace_back([this, id] { provider->answerListing(listingOf(id), id); });
        return answering;
    }

    platform::TestClock clock;
    platform::MainQueue queue{clock};
    Settings settings;
    std::shared_ptr<testing::FakeTabProvider> provider =
        std::make_shared<testing::FakeTabProvider>(TabCatalog::chromiumBundleIDs());
    // Declared last, so it is destroyed before the provider, settings and queue it was built with.
    std::unique_ptr<TabDirectory> directory = std::make_unique<TabDirectory>(
        std::vector<std::shared_ptr<const TabProviding>>{provider}, settings, queue);
};

TEST_F(TabDirectoryConcurrencyTest, ListingsFromManyThreadsReachTheMainThread) {
    for (const auto& id : TabCatalog::chromiumBundleIDs())
        directory->refresh(id, 7);
    std::atomic<bool> done{false};
    auto answering = answerAll();
    // A helper thread does the joining, which leaves the main thread free to run the queue until
    // done is set.
    std::thread joiner([&] {
        for (auto& thread : answering)
            thread.join();
        done = true;
    });
    // The main thread drains while the answers come in.
    while (!done)
        queue.runPending();
    joiner.join();
    // A result posted after the loop's last runPending() is still queued here, so the count below
    // needs this drain.
    testing::runUntilIdle(queue);
    EXPECT_EQ(directory->allTabs().size(), TabCatalog::chromiumBundleIDs().size());
}

TEST_F(TabDirectoryConcurrencyTest, AnswersAfterTheDirectoryIsGoneAreDropped) {
    for (const auto& id : TabCatalog::chromiumBundleIDs())
        directory->refresh(id, 7);
    auto answering = answerAll();
    queue.runPending();
    directory.reset();
    for (auto& thread : answering)
        thread.join();
    EXPECT_TRUE(testing::runUntilIdle(queue));
}

} // namespace
} // namespace ferrow
