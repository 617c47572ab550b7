#pragma once

#include "Foundation/Subject.h"
#include "Protocols/ThumbnailProviding.h"

#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow {

// The previews the switcher draws, by window. A panel shows the pictures held from earlier shows
// at once; a load then asks the provider for the windows without one first, in the order given,
// then refreshes the others, a few captures at a time. A picture that arrives replaces the
// window's older one, unless it is the same picture: then nothing changes and nothing repaints.
// Main thread only.
class ThumbnailStore {
public:
    using Images = std::unordered_map<WindowNumber, Thumbnail>;

    // Captures under way at once: the provider works on them in parallel.
    static constexpr std::size_t concurrentCaptures = 4;

    // Answers arrive on `mainQueue`; the provider and the queue must outlive the store, and the
    // queue also any capture still under way when the store goes.
    ThumbnailStore(ThumbnailProviding& provider, platform::MainQueue& mainQueue);
    ThumbnailStore(const ThumbnailStore&) = delete;
    ThumbnailStore& operator=(const ThumbnailStore&) = delete;
    // Answers still to come are dropped.
    ~ThumbnailStore();

    // Sent before every change of the images.
    platform::PassthroughSubject<void> objectWillChange;

    const Images& images() const { return images_; }

    // Replaces any load under way, which stores nothing more. Windows that have a picture are
    // captured again all the same, after those that have none; a capture that answers none
    // keeps the older picture.
    void load(std::vector<WindowNumber> windows, PixelSize pixelSize);
    // Stops the load under way; a picture it is waiting for is dropped.
    void cancel();
    // Forgets the pictures of every other window, in one change.
    void keep(const std::unordered_set<WindowNumber>& windows);

    // A load has started and has neither finished nor been stopped.
    bool isLoading() const;

private:
    struct Load;
    void captureMore(const std::shared_ptr<Load>& load);
    void answered(const std::shared_ptr<Load>& load, WindowNumber window, Thumbnail image);
    void checkThread() const;

    ThumbnailProviding& provider_;
    platform::MainQueue& mainQueue_;
    Images images_;
    // The load under way, or the last one, until the next load or cancel.
    std::shared_ptr<Load> load_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
