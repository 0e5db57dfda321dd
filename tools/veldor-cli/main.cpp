/*
 * Dispatches veldor-cli to a subcommand: main compares argv[1] with each name in kCommands, in
 * order, and calls the first match with the arguments after the name, returning its exit code. A
 * missing or unknown command prints each entry's usage line to stderr and exits with 2. The render
 * entry exists only when VELDOR_CLI_RENDER is defined at compile time.
 */
#include "commands.h"

#include <cstdio>
#include <cstring>

namespace {

struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
};

// usage() prints each usage string as it stands, so every string starts with its command name.
constexpr Command kCommands[] = {
    {"info", cli::runInfo, "info FILE...          one JSON object per file with its parsed record"},
    {"load", cli::runLoad, "load PATH...          run the loading pipeline and print the series found"},
    {"stl", cli::runStl, "stl --threshold HU PATH... OUT.stl  isosurface of the largest series as binary STL"},
    {"nifti-info", cli::runNiftiInfo, "nifti-info FILE       dimensions, datatype, spacing and voxel counts of a mask"},
#ifdef VELDOR_CLI_RENDER
    {"render", cli::runRender,
     "render [--mode M] [--preset N] [--view 0..5] [--size WxH] PATH... OUT.png  one 3D frame as PNG"},
#endif
    {"cfd-info", cli::runCfdInfo, "cfd-info PACKAGE.zip  slices, streamlines, caps and scales of a CFD package (JSON)"},
    {"link", cli::runLink, "link URL              download a shared link as the viewer does; JSON with the path to open"},
    {"order", cli::runOrder, "order [--url URL] [--comment TEXT] --mask MASK.nii.gz PATH...  send a case order (key from order.ini)"},
    {"smartfill", cli::runSmartFill, "smartfill [--url URL] PATH... OUT.nii.gz  ask the mask service for a mask and write it"},
    {"dsa", cli::runDsa, "dsa PATH... OUTDIR    subtraction series of the largest series (frame i minus frame 0) as DICOM files"},
    {"tic", cli::runTic, "tic [--roi X,Y,W,H | --ellipse X,Y,W,H] PATH...  time-intensity curve of the largest series (JSON)"},
    {"pacs", cli::runPacs, "pacs echo|find|get HOST PORT CALLED ...  C-ECHO, study C-FIND (JSON lines), C-GET (paths)"},
};

int usage() {
    std::fprintf(stderr, "usage: veldor-cli COMMAND ARGS...\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
    return usage();
}
