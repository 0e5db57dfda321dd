#pragma once
// The loopback HTTP server of the link download tests (link_server.py) as a child process, and the
// archives it serves (link_fixtures.py).

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace linktest {

class LinkServer {
  public:
    // Serves the files of `root` on a free port of 127.0.0.1; port() is 0 when it did not start.
    explicit LinkServer(const std::filesystem::path& root);
    ~LinkServer();
    LinkServer(const LinkServer&) = delete;
    LinkServer& operator=(const LinkServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs link_fixtures.py with the arguments; true when it succeeded.
bool makeArchive(const std::string& mode, const std::filesystem::path& out,
                 const std::filesystem::path& dir = {});

} // namespace linktest
