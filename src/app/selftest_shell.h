#pragma once
// Self-test scenarios of the shell: the menus, the themes, the languages and the key bindings,
// driven through the dispatcher on the shown main window. Settings the scenarios change
// (veldor.ini, keys.ini) are put back as they were.

#include <functional>
#include <string>

namespace vel {

// Records one step: its name, whether it passed, and what was seen when it failed.
using SelfTestCheck = std::function<void(const std::string& name, bool ok, const std::string& detail)>;

class MainWindow;

void runShellSelfTest(MainWindow& window, const SelfTestCheck& check);

// Lets the window paint and its timers run for about `ms` milliseconds.
void settleEvents(int ms);

// True when the centre of a pane of the drawn viewport is not black.
bool paneShowsImage(MainWindow& window, int pane);

} // namespace vel
