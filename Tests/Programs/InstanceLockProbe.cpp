// Launches as the application does up to the instance lock, then holds the lock until its
// standard input closes, so that a test can start a second copy beside it.
#include "Helpers/SingleInstance.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

int main() {
    auto lock = ferrow::stopIfAlreadyRunning();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char byte;
    for (;;) {
        auto n = ::read(STDIN_FILENO, &byte, 1);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        return 0;
    }
}
