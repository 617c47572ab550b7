// Previews loaded a few windows at a time, those without a picture first, replaced as they arrive
// unless nothing changed, and dropped when a load is replaced or stopped.

#include "Engine/Switcher/ThumbnailStore.h"

#include "Foundation/MainQueue.h"
#include "Tests/Support/QueueDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;

namespace {

// Keeps every request until the test answers it, as a capture in flight.
class HeldThumbnails final : public ThumbnailProviding {
public:
    struct Request {
        WindowNumber window;
        PixelSize size;
        std::function<void(Thumbnail)> completion;
    };
    std::vector<Request> requests;

    void thumbnail(WindowNumber window, PixelSize maxPixelSize,
                   std::function<void(Thumbnail)> completion) override {
        requests.push_back({window, maxPixelSize, std::move(completion)});
    }

    std::vector<WindowNumber> windows() const {
        std::vector<WindowNumber> result;
        for (const auto& request : requests)
            result.push_back(request.window);
        return result;
    }
    // Answers from another thread, as the capture service does.
    void answer(std::size_t index, Thumbnail image) {
        std::thread([&, index, image] { requests.at(index).completion(image); }).join();
    }
};

Thumbnail picture(std::uint32_t colour) {
    return std::make_shared<const platform::cg::CGImage>(
        platform::cg::CGImage{1, 1, std::vector<std::uint32_t>{colour}});
}

const PixelSize previewSize{440, 276};

struct ThumbnailStoreTest : ::testing::Test {
    void answer(std::size_t index, Thumbnail image) {
        provider.answer(index, std::move(image));
        runUntilIdle(queue);
    }
    ThumbnailStore::Images imagesOf(std::vector<std::pair<WindowNumber, Thumbnail>> pairs) {
        return {pairs.begin(), pairs.end()};
    }

    HeldThumbnails provider;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    std::unique_ptr<ThumbnailStore> store = std::make_unique<ThumbnailStore>(provider, queue);
    int changes = 0;
    platform::AnyCancellable subscription = store->objectWillChange.sink([this] { ++changes; });
};

TEST_F(ThumbnailStoreTest, CapturesAFewWindowsAtOnceInOrder) {
    store->load({3, 1, 2, 4, 5, 6}, previewSize);
    ASSERT_EQ(provider.windows(), (std::vector<WindowNumber>{3, 1, 2, 4}));
    EXPECT_EQ(provider.requests[0].size, previewSize);
    EXPECT_TRUE(store->isLoading());

    // Answers come in any order; each one that lands makes room for the next window.
    const auto one = picture(1), three = picture(3);
    answer(1, one);
    EXPECT_EQ(store->images(), imagesOf({{1, one}}));
    ASSERT_EQ(provider.windows(), (std::vector<WindowNumber>{3, 1, 2, 4, 5}));
    answer(0, three);
    ASSERT_EQ(provider.windows(), (std::vector<WindowNumber>{3, 1, 2, 4, 5, 6}));
    for (std::size_t index = 2; index < 6; ++index)
        answer(index, picture(provider.requests[index].window));
    EXPECT_EQ(store->images().size(), 6u);
    EXPECT_EQ(store->images().at(3), three);
    EXPECT_EQ(changes, 6);
    EXPECT_FALSE(store->isLoading());
}

TEST_F(ThumbnailStoreTest, WindowsWithoutAPictureAreCapturedFirst) {
    store->load({1, 2}, previewSize);
    answer(0, picture(1));
    answer(1, picture(2));

    store->load({1, 7, 2, 8, 9, 10}, previewSize);
    EXPECT_EQ(provider.windows(), (std::vector<WindowNumber>{1, 2, 7, 8, 9, 10}));
    for (std::size_t index = 2; index < 6; ++index)
        answer(index, picture(provider.requests[index].window));
    EXPECT_EQ(provider.windows(), (std::vector<WindowNumber>{1, 2, 7, 8, 9, 10, 1, 2}));
}

TEST_F(ThumbnailStoreTest, TheSamePictureAgainChangesNothing) {
    const auto first = picture(1);
    store->load({1}, previewSize);
    answer(0, first);
    ASSERT_EQ(changes, 1);

    // A refresh of a window whose content stayed as it was: no change, so no tile repaints.
    store->load({1}, previewSize);
    answer(1, picture(1));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store->images().at(1), first);
    store->load({1}, previewSize);
    answer(2, picture(2));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(store->images().at(1)->pixels, std::vector<std::uint32_t>{2});
}

TEST_F(ThumbnailStoreTest, ANewLoadRecapturesAndAMissingAnswerKeepsTheOlderPicture) {
    const auto oldOne = picture(1), oldTwo = picture(2), newOne = picture(10);
    store->load({1, 2}, previewSize);
    answer(0, oldOne);
    answer(1, oldTwo);

    store->load({1, 2}, previewSize);
    answer(2, newOne);
    // No access, a closed window or a failed capture: the load moves on.
    answer(3, nullptr);
    EXPECT_EQ(store->images(), imagesOf({{1, newOne}, {2, oldTwo}}));
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(store->isLoading());
}

TEST_F(ThumbnailStoreTest, ASecondLoadStopsTheFirstAndDropsWhatItAwaited) {
    store->load({1, 2, 3, 4, 6}, previewSize);
    store->load({5}, previewSize);
    ASSERT_EQ(provider.windows(), (std::vector<WindowNumber>{1, 2, 3, 4, 5}));

    answer(0, picture(1));
    EXPECT_TRUE(store->images().empty());
    EXPECT_EQ(changes, 0);
    // The first load asks for nothing more.
    EXPECT_EQ(provider.windows(), (std::vector<WindowNumber>{1, 2, 3, 4, 5}));

    const auto five = picture(5);
    answer(4, five);
    EXPECT_EQ(store->images(), imagesOf({{5, five}}));
}

TEST_F(ThumbnailStoreTest, AnEmptyLoadEndsAtOnce) {
    store->load({}, previewSize);
    EXPECT_TRUE(provider.requests.empty());
    EXPECT_FALSE(store->isLoading());
    runUntilIdle(queue);
    EXPECT_EQ(changes, 0);
}

TEST_F(ThumbnailStoreTest, HidingDropsThePendingPictureAndClosedWindowsOnly) {
    const auto one = picture(1), two = picture(2);
    store->load({1, 2}, previewSize);
    answer(0, one);
    answer(1, two);
    store->load({1, 2}, previewSize);

    // The panel hides with a capture pending; window 2 was closed meanwhile.
    store->cancel();
    store->keep({1});
    EXPECT_FALSE(store->isLoading());
    answer(2, picture(10));
    EXPECT_EQ(store->images(), imagesOf({{1, one}}));
    EXPECT_EQ(provider.windows().size(), 4u);
    // Two stored pictures, then the one change of keep.
    EXPECT_EQ(changes, 3);
}

TEST_F(ThumbnailStoreTest, AnAnswerAfterTheStoreIsGoneIsDropped) {
    store->load({1, 2}, previewSize);
    subscription.cancel();
    store.reset();
    answer(0, picture(1));
    EXPECT_EQ(provider.requests.size(), 2u);
}

} // namespace
