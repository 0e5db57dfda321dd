#pragma once
// The built-in self-test: scripted scenarios driven through the command table and the main
// window, written to selftest.json and selftest.log in the output folder.

#include <filesystem>
#include <vector>

namespace vel {

class MainWindow;

inline constexpr int kSelfTestFailedExit = 2;

// Runs every scenario on the shown window; `paths` are what the command line named (the demo
// study when it named nothing). Returns the number of failed steps.
int runSelfTest(MainWindow& window, const std::vector<std::filesystem::path>& paths,
                const std::filesystem::path& folder);

} // namespace vel
