#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ferrow::testing {

// A real second process with its standard input, output and error on pipes. Destroying it
// kills and reaps the process if it still runs.
class ChildProcess {
public:
    // `environment` adds to or replaces entries of this process's environment.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // Up to and including the next line feed; shorter when the output ends first.
    std::string readOutputLine();
    std::string readRemainingOutput();
    std::string readRemainingErrors();
    void closeInput();
    void kill(int signal);
    // The status as waitpid reports it.
    int wait();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
};

} // namespace ferrow::testing
