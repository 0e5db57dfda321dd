#pragma once
// A test server written in Python (tests/**/<name>.py) in a child process on 127.0.0.1. The script
// prints "PORT <n>" on its standard output once it listens; the child dies with the object, and with
// the test process if that dies first.

#include "test_data.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// Debian's interpreter starts fastest; the scripts need only its standard library.
inline const char* python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

class ScriptServer {
  public:
    // `script` relative to the source folder, e.g. "tests/net/link_server.py"; port() is 0 when it did
    // not start.
    ScriptServer(const std::string& script, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> argv{python(), (sourceDir() / script).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execvp(cargv[0], cargv.data());
            _exit(127);
        }
        close(fds[1]);
        if (std::FILE* out = fdopen(fds[0], "r")) {
            if (std::fscanf(out, "PORT %d", &port_) != 1) port_ = 0;
            std::fclose(out);
        } else {
            close(fds[0]);
        }
    }
    ~ScriptServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testing_support
