#pragma once
// order_service.py (the analysis and mask services of the tests) in a child process on 127.0.0.1,
// killed when the object goes.

#include "test_data.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ordertest {

inline constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// order_service.py in a child process, killed with the fixture.
class OrderService {
  public:
    explicit OrderService(const std::filesystem::path& reports) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string script =
            (testing_support::sourceDir() / "tests" / "net" / "order_service.py").string();
        const std::string folder = reports.string();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl("/usr/bin/python3", "python3", script.c_str(), kKey, folder.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (std::FILE* out = fdopen(fds[0], "r")) {
            if (std::fscanf(out, "PORT %d", &port_) != 1) port_ = 0;
            std::fclose(out);
        }
    }
    ~OrderService() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace ordertest
