#pragma once
// Self-test scenario of the derived analysis on the active series: the subtraction series, the
// fusion picker driven to Apply and its hot-iron series, and the time-intensity curve window.

#include "app/selftest_shell.h"

namespace vel {

class MainWindow;

void runAnalysisSelfTest(MainWindow& window, const SelfTestCheck& check);

} // namespace vel
