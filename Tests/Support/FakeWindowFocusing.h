#pragma once

#include "Protocols/WindowActing.h"
#include "Protocols/WindowFocusing.h"

#include <string>
#include <vector>

namespace ferrow::testing {

// Records each request as text ("focus 11 pid 1 only", "activate 1", "close 11 pid 1") in the
// journal, so a test can check their order against other collaborators'.
class FakeWindowFocusing final : public WindowFocusing {
public:
    std::vector<std::string>* journal = nullptr;
    std::vector<std::string> calls;

    void focus(WindowNumber window, ProcessID pid, bool onlyThisWindow) override {
        note("focus " + std::to_string(window) + " pid " + std::to_string(pid) +
             (onlyThisWindow ? " only" : " all"));
    }
    void activate(ProcessID pid) override { note("activate " + std::to_string(pid)); }

private:
    void note(std::string entry) {
        calls.push_back(entry);
        if (journal)
            journal->push_back(std::move(entry));
    }
};

class FakeWindowActing final : public WindowActing {
public:
    std::vector<std::string> calls;

    void perform(WindowAction action, WindowNumber window, ProcessID pid) override {
        constexpr const char* names[] = {"close", "minimize", "hideApp", "quitApp"};
        calls.push_back(std::string(names[static_cast<int>(action)]) + " " +
                        std::to_string(window) + " pid " + std::to_string(pid));
    }
};

} // namespace ferrow::testing
