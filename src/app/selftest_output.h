#pragma once
// Self-test scenarios of what leaves the program: the view exported as PNG and JPEG and read back,
// printed to a PDF file, and copied to the clipboard.

#include "app/selftest_shell.h"

#include <filesystem>

namespace vel {

class MainWindow;

// Files go into `folder` (the self-test's output folder).
void runOutputSelfTest(MainWindow& window, const std::filesystem::path& folder, const SelfTestCheck& check);

} // namespace vel
