#pragma once
// Self-test scenarios of the dialog window: each page opens, shows and closes with Esc.

#include "app/selftest_shell.h"

namespace vel {

class MainWindow;

void runDialogSelfTest(MainWindow& window, const SelfTestCheck& check);

} // namespace vel
