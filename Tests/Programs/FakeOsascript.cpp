// Stands in for the system's script interpreter. It must be called with exactly "-l JavaScript"
// (else it writes "bad arguments" to its standard error and ends with status 64), reads the
// whole script from its standard input, and then behaves as FERROW_FAKE_OSASCRIPT_MODE says:
//   echo            prints FERROW_FAKE_OSASCRIPT_OUTPUT exactly (nothing when unset); the default
//   script          prints the script it was given
//   slow            waits half a second, then does as echo
//   stderr          writes "error text" to its standard error and prints nothing
//   partial-fail    prints "partial" and ends with status 1
//   not-utf8        prints bytes that are not UTF-8
//   huge            prints 10 MB of text
//   hang            never ends
//   ignore-term     ignores SIGTERM and never ends
//   hold-output     prints "held", starts a process that keeps the output open for 3 s and ends
//   skip-input      prints "skipped" without reading its input, then ends
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t result = ::write(fd, text.data() + done, text.size() - done);
        if (result <= 0)
            std::_Exit(3);
        done += static_cast<std::size_t>(result);
    }
}

[[noreturn]] void sleepForever() {
    for (;;)
        ::pause();
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "-l") != 0 || std::strcmp(argv[2], "JavaScript") != 0) {
        writeAll(STDERR_FILENO, "bad arguments\n");
        return 64;
    }
    std::string mode = environment("FERROW_FAKE_OSASCRIPT_MODE");
    if (mode.empty())
        mode = "echo";
    if (mode == "skip-input") {
        writeAll(STDOUT_FILENO, "skipped");
        return 0;
    }
    const std::string script{std::istreambuf_iterator<char>(std::cin),
                             std::istreambuf_iterator<char>()};

    // Answers to the tab scripts, read from a simulated tab state, belong here as modes of their
    // own.
    if (mode == "echo") {
        writeAll(STDOUT_FILENO, environment("FERROW_FAKE_OSASCRIPT_OUTPUT"));
    } else if (mode == "slow") {
        ::usleep(500'000);
        writeAll(STDOUT_FILENO, environment("FERROW_FAKE_OSASCRIPT_OUTPUT"));
    } else if (mode == "script") {
        writeAll(STDOUT_FILENO, script);
    } else if (mode == "stderr") {
        writeAll(STDERR_FILENO, "error text\n");
    } else if (mode == "partial-fail") {
        writeAll(STDOUT_FILENO, "partial");
        return 1;
    } else if (mode == "not-utf8") {
        writeAll(STDOUT_FILENO, "tab \xC3\x28 \xFF\n");
    } else if (mode == "huge") {
        const std::string line(1023, 'x');
        for (int i = 0; i < 10 * 1024; ++i)
            writeAll(STDOUT_FILENO, line + "\n");
    } else if (mode == "hang") {
        sleepForever();
    } else if (mode == "ignore-term") {
        std::signal(SIGTERM, SIG_IGN);
        sleepForever();
    } else if (mode == "hold-output") {
        writeAll(STDOUT_FILENO, "held");
        if (::fork() == 0) {
            ::sleep(3);
            std::_Exit(0);
        }
    } else {
        writeAll(STDERR_FILENO, "unknown mode " + mode + "\n");
        return 65;
    }
    return 0;
}
