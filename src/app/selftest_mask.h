#pragma once
// Self-test scenario of the mask: the MPR window opened by its command, its brush, eraser, flood,
// clear, NIfTI save and load and region STL; then edit mode in the main window's panes with the
// brush, eraser, radius, flood, the contour and black-and-white views and the B key.

#include "app/selftest_shell.h"

#include <filesystem>

namespace vel {

class MainWindow;

// Files go into `folder` (the self-test's output folder) and are removed again.
void runMaskSelfTest(MainWindow& window, const std::filesystem::path& folder, const SelfTestCheck& check);

} // namespace vel
