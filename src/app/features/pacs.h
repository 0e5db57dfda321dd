#pragma once
// The PACS feature's colours, shared by the network dialogs, and its part of the built-in self-test.

#include "net/ui/pacs_selftest.h"

#include <filesystem>
#include <string>

namespace vel {

class FeatureWindow;

// The network dialogs' colours in the current theme.
PacsColours themePacsColours();

// Drives the PACS dialog against `server` (the value of VELDOR_SELFTEST_PACS) and checks that the
// downloaded study is shown; the dialog's settings go to `folder`, never to the user's pacs.ini.
void runPacsFeatureSelfTest(FeatureWindow& w, const std::string& server, const std::filesystem::path& folder,
                            const PacsSelfTestCheck& check);

} // namespace vel
