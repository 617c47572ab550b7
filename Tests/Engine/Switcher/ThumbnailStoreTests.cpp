// Previews loaded one window at a time, replaced as they arrive, and dropped when a load is
// replaced or stopped.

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

TEST_F(ThumbnailStoreTest, CapturesOneWindowAtATimeInOrder) {
    store->load({3, 1, 2}, previewSize);
    ASSERT_EQ(provider.windows(), (std::vector<WindowNumber>{3}));
    EXPECT_EQ(provider.requests[0].size, previewSize);
    EXPECT_TRUE(store->isLoading());

    const auto three = picture(3), one = picture(1), two = picture(2);
    answer(0, three);
    EXPECT_EQ(store->images(), imagesOf({{3, three}}));
    ASSERT_EQ(provider.windows(), (std::vector<WindowNumber>{3, 1}));
    answer(1, one);
    answer(2, two);
    EXPECT_EQ(store->images(), imagesOf({{3, three}, {1, one}, {2, two}}));
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(store->isLoading());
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
    store->load({1, 2}, previewSize);
    store->load({5}, previewSize);
    ASSERT_EQ(provider.windows(), (std::vector<WindowNumber>{1, 5}));

    answer(0, picture(1));
    EXPECT_TRUE(store->images().empty());
    EXPECT_EQ(changes, 0);
    // The first load asks for nothing more.
    EXPECT_EQ(provider.windows(), (std::vector<WindowNumber>{1, 5}));

    const auto five = picture(5);
    answer(1, five);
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
    EXPECT_EQ(provider.windows().size(), 3u);
    // Two stored pictures, then the one change of keep.
    EXPECT_EQ(changes, 3);
}

TEST_F(ThumbnailStoreTest, AnAnswerAfterTheStoreIsGoneIsDropped) {
    store->load({1, 2}, previewSize);
    subscription.cancel();
    store.reset();
    answer(0, picture(1));
    EXPECT_EQ(provider.requests.size(), 1u);
}

} // namespace
