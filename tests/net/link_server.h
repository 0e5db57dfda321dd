#pragma once
// The loopback HTTP server of the link download tests (link_server.py) as a child process, and the
// archives it serves (link_fixtures.py).

#include "script_server.h"

#include <filesystem>
#include <string>

namespace linktest {

// Serves the files of `root` on a free port of 127.0.0.1; port() is 0 when it did not start.
class LinkServer : public testing_support::ScriptServer {
  public:
    explicit LinkServer(const std::filesystem::path& root)
        : ScriptServer("tests/net/link_server.py", {root.string()}) {}
};

// Runs link_fixtures.py with the arguments; true when it succeeded.
bool makeArchive(const std::string& mode, const std::filesystem::path& out,
                 const std::filesystem::path& dir = {});

} // namespace linktest
