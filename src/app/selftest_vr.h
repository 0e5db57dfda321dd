#pragma once
// Self-test scenario of the 3D window: opened by the 3D command on the active series, one frame in
// every mode, the standard views, the region and slice switches, auto-rotation and a snapshot.

#include "app/selftest_shell.h"

namespace vel {

class MainWindow;

void runVrSelfTest(MainWindow& window, const SelfTestCheck& check);

} // namespace vel
