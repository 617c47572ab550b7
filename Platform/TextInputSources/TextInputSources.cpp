#include "TextInputSources/TextInputSources.h"

#include <mutex>

namespace ferrow::platform::textinput {

namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<const KeyboardLayout> layout;
};

Current& current() {
    static Current instance;
    return instance;
}

} // namespace

std::shared_ptr<const KeyboardLayout> copyCurrentASCIICapableKeyboardLayout() {
    std::lock_guard lock(current().mutex);
    return current().layout;
}

void setCurrentKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout) {
    std::lock_guard lock(current().mutex);
    current().layout = std::move(layout);
}

} // namespace ferrow::platform::textinput
