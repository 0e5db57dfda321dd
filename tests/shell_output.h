#pragma once
// What a shell command prints on standard output, for tests that check files with outside tools.

#include <cstdio>
#include <string>

namespace testing_support {

inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace testing_support
