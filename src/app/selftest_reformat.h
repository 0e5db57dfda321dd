#pragma once
// Self-test scenario of the reformats on the loaded volume: the coronal and sagittal series a load
// builds in the background, keys 1–3, the four-pane view with the 3D view over its fourth pane
// (41920), and the cross-reference lines the pointer moves.

#include "app/selftest_shell.h"

namespace vel {

class MainWindow;

void runReformatSelfTest(MainWindow& window, const SelfTestCheck& check);

} // namespace vel
