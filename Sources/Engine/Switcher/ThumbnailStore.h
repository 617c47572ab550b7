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

// The previews the switcher draws, by window. A load asks the provider for one window at a time,
// in the order given, so the first items get their pictures first; each picture replaces the
// window's older one as it arrives. Main thread only.
class ThumbnailStore {
public:
    using Images = std::unordered_map<WindowNumber, Thumbnail>;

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
    // captured again all the same; a capture that answers none keeps the older picture.
    void load(std::vector<WindowNumber> windows, PixelSize pixelSize);
    // Stops the load under way; a picture it is waiting for is dropped.
    void cancel();
    // Forgets the pictures of every other window, in one change.
    void keep(const std::unordered_set<WindowNumber>& windows);

    // A load has started and has neither finished nor been stopped.
    bool isLoading() const;

private:
    struct Load;
    void captureNext(const std::shared_ptr<Load>& load);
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
