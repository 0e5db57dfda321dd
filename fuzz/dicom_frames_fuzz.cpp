// libFuzzer target: parseDicomFrames over whole files, which reaches every decoder through the
// dispatch table and the colour, palette and frame handling.

#include "dicom/dicom_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<vel::DicomImage> frames;
    vel::parseDicomFrames({data, size}, frames);
    for (const vel::DicomImage& f : frames)
        if (f.pixels.size() < f.frameBytes()) __builtin_trap();
    return 0;
}
