/*
 * Runs the fixtures script under the test Python with the mode, the output path and, when given,
 * the source folder as single-quoted shell arguments; exit status 0 means success.
 */
#include "link_server.h"

#include "test_data.h"

#include <cstdlib>

namespace linktest {

bool makeArchive(const std::string& mode, const std::filesystem::path& out,
                 const std::filesystem::path& dir) {
    std::string command = std::string(testing_support::python()) + " '" +
                          (testing_support::sourceDir() / "tests" / "net" / "link_fixtures.py").string() +
                          "' " + mode + " '" + out.string() + "'";
    if (!dir.empty()) command += " '" + dir.string() + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace linktest
