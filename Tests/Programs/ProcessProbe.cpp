// Describes the process it runs in, as its parent set it up, into the file named by its first
// argument: one line per argument ("argument <text>"), the signals ignored and blocked, the open
// descriptors, where the standard streams lead and whether it leads a session of its own. Then
// it copies its standard input to its standard output, writes "error output" to its standard
// error and ends with status 0.
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string signalsWhere(bool (*matches)(int)) {
    std::string list;
    for (int signal = 1; signal < SIGRTMIN; ++signal)
        if (matches(signal))
            list += " " + std::to_string(signal);
    return list;
}

bool isIgnored(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

bool isBlocked(int signal) {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

std::string openDescriptors() {
    std::string list;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return " unknown";
    while (auto* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && std::stoi(name) != dirfd(folder))
            list += " " + name;
    }
    closedir(folder);
    return list;
}

std::string target(int fd) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    // Gathered before the report file is opened, which would be one more descriptor.
    std::string report;
    for (int index = 1; index < argc; ++index)
        report += "argument " + std::string(argv[index]) + "\n";
    report += "ignored" + signalsWhere(isIgnored) + "\n";
    report += "blocked" + signalsWhere(isBlocked) + "\n";
    report += "descriptors" + openDescriptors() + "\n";
    for (int fd : {0, 1, 2})
        report += "stream " + std::to_string(fd) + " " + target(fd) + "\n";
    report += std::string("session-leader ") + (getsid(0) == getpid() ? "yes" : "no") + "\n";
    std::ofstream(argv[1]) << report;
    char buffer[256];
    for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
        if (write(STDOUT_FILENO, buffer, static_cast<std::size_t>(n)) != n)
            return 1;
    std::fputs("error output\n", stderr);
    return 0;
}
