#pragma once
// Self-test scenario of the 3D window: opened by the 3D command on the active series, one frame in
// every mode, the standard views, the region and slice switches, auto-rotation, the settings window
// "Качество и палитра", measuring, snapshots (taken, stepped, copied, loaded), PNG and print into
// `folder`, and full screen.

#include "app/selftest_shell.h"

#include <filesystem>

namespace vel {

class MainWindow;

void runVrSelfTest(MainWindow& window, const std::filesystem::path& folder, const SelfTestCheck& check);

} // namespace vel
