#include "Engine/Switcher/ThumbnailStore.h"

#include "Foundation/MainQueue.h"

#include <cassert>
#include <utility>

namespace ferrow {

// Touched on the main thread only; the provider's answer is moved there before it is read.
struct ThumbnailStore::Load {
    std::vector<WindowNumber> windows;
    PixelSize pixelSize;
    std::size_t next = 0;
    bool cancelled = false;
    bool finished = false;
};

ThumbnailStore::ThumbnailStore(ThumbnailProviding& provider, platform::MainQueue& mainQueue)
    : provider_(provider), mainQueue_(mainQueue) {}

ThumbnailStore::~ThumbnailStore() {
    checkThread();
}

void ThumbnailStore::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "the thumbnail store is main-thread only");
}

void ThumbnailStore::load(std::vector<WindowNumber> windows, PixelSize pixelSize) {
    checkThread();
    cancel();
    load_ = std::make_shared<Load>(Load{std::move(windows), pixelSize});
    captureNext(load_);
}

void ThumbnailStore::cancel() {
    checkThread();
    if (load_)
        load_->cancelled = true;
    load_.reset();
}

void ThumbnailStore::keep(const std::unordered_set<WindowNumber>& windows) {
    checkThread();
    Images kept;
    for (auto& [window, image] : images_) {
        if (windows.count(window))
            kept.emplace(window, image);
    }
    objectWillChange.send();
    images_ = std::move(kept);
}

bool ThumbnailStore::isLoading() const {
    return load_ && !load_->cancelled && !load_->finished;
}

void ThumbnailStore::captureNext(const std::shared_ptr<Load>& load) {
    if (load->cancelled)
        return;
    if (load->next == load->windows.size()) {
        load->finished = true;
        return;
    }
    const WindowNumber window = load->windows[load->next++];
    // The answer comes on another thread; the store may be gone by the time it is handled.
    auto& queue = mainQueue_;
    provider_.thumbnail(
        window, load->pixelSize,
        [&queue, alive = std::weak_ptr<int>(alive_), this, load, window](Thumbnail image) {
            queue.post([alive, this, load, window, image = std::move(image)] {
                if (alive.lock())
                    answered(load, window, image);
            });
        });
}

void ThumbnailStore::answered(const std::shared_ptr<Load>& load, WindowNumber window,
                              Thumbnail image) {
    if (load->cancelled)
        return;
    if (image) {
        objectWillChange.send();
        images_[window] = std::move(image);
    }
    captureNext(load);
}

} // namespace ferrow
