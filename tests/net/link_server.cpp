#include "link_server.h"

#include "test_data.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace linktest {

namespace {

// Debian's interpreter starts fastest; the scripts need only its standard library.
const char* python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

std::filesystem::path script(const char* name) {
    return testing_support::sourceDir() / "tests" / "net" / name;
}

} // namespace

LinkServer::LinkServer(const std::filesystem::path& root) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string program = script("link_server.py").string(), folder = root.string();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execlp(python(), python(), program.c_str(), folder.c_str(), static_cast<char*>(nullptr));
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

LinkServer::~LinkServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string LinkServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool makeArchive(const std::string& mode, const std::filesystem::path& out,
                 const std::filesystem::path& dir) {
    std::string command = std::string(python()) + " '" + script("link_fixtures.py").string() + "' " + mode +
                          " '" + out.string() + "'";
    if (!dir.empty()) command += " '" + dir.string() + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace linktest
