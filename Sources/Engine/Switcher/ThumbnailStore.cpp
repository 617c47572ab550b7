/*
 * Keeps one picture per window and fills the gaps through a bounded number of parallel captures. A
 * load orders its windows and hands them to captureMore, which sends requests until the limit is
 * reached; each answer crosses to the main queue and ends in answered, which stores the picture
 * and calls captureMore again for the freed place. Callbacks share the Load with the store, so a
 * replaced load stays alive for its late answers, which its cancelled flag turns away.
 */
#include "Engine/Switcher/ThumbnailStore.h"

#include "Foundation/MainQueue.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace ferrow {

// Touched on the main thread only; the provider's answer is moved there before it is read.
struct ThumbnailStore::Load {
    // In the order of capture.
    std::vector<WindowNumber> windows;
    PixelSize pixelSize;
    std::size_t next = 0;
    std::size_t waiting = 0;
    bool cancelled = false;
    bool finished = false;
};

namespace {

// Compares the pointers first, then the sizes, and the pixels last, as they cost the most. The
// arrived picture is dereferenced unchecked, so the caller must have ruled out an empty one.
bool samePicture(const Thumbnail& held, const Thumbnail& arrived) {
    return held &&
           (held == arrived || (held->width == arrived->width && held->height == arrived->height &&
                                held->pixels == arrived->pixels));
}

} // namespace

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
    // The pictures shown already wait until every window without one has its own.
    std::stable_partition(windows.begin(), windows.end(),
                          [this](WindowNumber window) { return !images_.contains(window); });
    load_ = std::make_shared<Load>(Load{std::move(windows), pixelSize});
    captureMore(load_);
}

void ThumbnailStore::cancel() {
    checkThread();
    if (load_)
        load_->cancelled = true;
    load_.reset();
}

void ThumbnailStore::keep(const std::unordered_set<WindowNumber>& windows) {
    checkThread();
    // The new map is built aside, so that subscribers are told while images() still holds the old
    // pictures.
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

void ThumbnailStore::captureMore(const std::shared_ptr<Load>& load) {
    // With ten windows the first call sends four requests and stops at next = 4, waiting = 4;
    // after that each answer makes room for one more.
    while (!load->cancelled && load->waiting < concurrentCaptures &&
           load->next < load->windows.size()) {
        const WindowNumber window = load->windows[load->next++];
        ++load->waiting;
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
    // An empty list of windows skips the loop and finishes here at once.
    if (load->next == load->windows.size() && load->waiting == 0)
        load->finished = true;
}

void ThumbnailStore::answered(const std::shared_ptr<Load>& load, WindowNumber window,
                              Thumbnail image) {
    if (load->cancelled)
        return;
    --load->waiting;
    if (image) {
        auto held = images_.find(window);
        if (held == images_.end() || !samePicture(held->second, image)) {
            objectWillChange.send();
            images_[window] = std::move(image);
        }
    }
    captureMore(load);
}

} // namespace ferrow
