#pragma once
// The subcommands of veldor-cli; each takes the arguments after its name and returns the exit code.

#include "dicom/series.h"

#include <filesystem>
#include <vector>

namespace cli {

// The series at `paths` as the viewer reads them, leaving the recent list alone (cli_load.cpp).
vel::SeriesList loadQuietly(const std::vector<std::filesystem::path>& paths);

int runInfo(int argc, char** argv);
int runLoad(int argc, char** argv);
int runStl(int argc, char** argv);
int runNiftiInfo(int argc, char** argv);
int runCfdInfo(int argc, char** argv);
int runPacs(int argc, char** argv);
int runLink(int argc, char** argv);
int runRender(int argc, char** argv);
int runOrder(int argc, char** argv);
int runSmartFill(int argc, char** argv);
int runDsa(int argc, char** argv);
int runTic(int argc, char** argv);

} // namespace cli
