#pragma once
// Self-test scenarios of the measuring tools: each tool draws one measurement with mouse events on
// the active pane, its result is checked, and the eraser removes it again.

#include "app/selftest_shell.h"

namespace vel {

class MainWindow;

void runMeasureSelfTest(MainWindow& window, const SelfTestCheck& check);

} // namespace vel
