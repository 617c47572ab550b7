#pragma once

// The real `ferrow` executable on a benchmark desktop, in a home of its own in which onboarding
// was completed.

#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"

#include "bench/BenchDesktop.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace ferrow::bench {

class FerrowRun {
public:
    // `configure` sets what the benchmark needs beyond onboarding.
    FerrowRun(const BenchDesktop& desktop, const std::string& name,
              const std::function<void(FerrowSettings&)>& configure = {})
        : home_(desktop.folder() / name) {
        std::filesystem::remove_all(home_);
        platform::FileUserDefaults defaults(home_ / "config" / "com.ferrow.app" / "defaults.json");
        SettingsStore settings(defaults);
        settings.update([&](FerrowSettings& value) {
            value.hasCompletedOnboarding = true;
            if (configure)
                configure(value);
        });
        defaults.flush();
        started_ = Clock::now();
        pid_ = spawnProgram({executable()}, {{"DISPLAY", desktop.display()},
                                             {"HOME", home_.string()},
                                             {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                             {"XDG_DATA_HOME", (home_ / "data").string()}});
    }
    ~FerrowRun() { stop(); }
    FerrowRun(const FerrowRun&) = delete;
    FerrowRun& operator=(const FerrowRun&) = delete;

    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }
    int stop() {
        const int status = stopProgram(pid_);
        pid_ = -1;
        return status;
    }
    // Up once it holds its instance lock.
    bool waitUntilUp() const {
        const auto lock = home_ / "data" / "com.ferrow.app" / "instance.lock";
        return waitFor([&] {
            const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            close(fd);
            return held;
        });
    }

    // FERROW_BENCH_EXECUTABLE may name another build, to compare one with the other.
    static std::string executable() {
        const char* other = std::getenv("FERROW_BENCH_EXECUTABLE");
        return other && *other ? other : FERROW_EXECUTABLE;
    }

private:
    std::filesystem::path home_;
    Clock::time_point started_;
    pid_t pid_ = -1;
};

} // namespace ferrow::bench
