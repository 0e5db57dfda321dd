#pragma once
// Runs a shell command for tests that drive the command-line tool or check files with outside tools.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testing_support {

struct ShellRun {
    std::string out; // what it printed on standard output
    int status = -1; // its exit code; -1 when it could not start or did not end by itself
};

inline ShellRun runShell(const std::string& command) {
    ShellRun r;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int status = ::pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

inline std::string commandOutput(const std::string& command) { return runShell(command).out; }

} // namespace testing_support
