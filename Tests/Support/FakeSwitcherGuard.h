#pragma once

#include "Protocols/SwitcherGuarding.h"

#include <string>
#include <vector>

namespace ferrow::testing {

// A guard that starts when `startSucceeds`; records "guard.start", "guard.stop" and
// "guard.died" (from die(), the guard ending by itself).
class FakeSwitcherGuard final : public SwitcherGuarding {
public:
    bool startSucceeds = true;
    bool running = false;
    int starts = 0;
    int stops = 0;
    std::vector<std::string>* journal = nullptr;

    bool start() override {
        ++starts;
        if (startSucceeds)
            running = true;
        note(running ? "guard.start" : "guard.start.failed");
        return running;
    }
    bool isRunning() const override { return running; }
    void stop() override {
        ++stops;
        running = false;
        note("guard.stop");
    }
    void die() {
        running = false;
        note("guard.died");
    }

private:
    void note(const char* entry) {
        if (journal)
            journal->push_back(entry);
    }
};

} // namespace ferrow::testing
