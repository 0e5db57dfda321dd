// veldor-cli info FILE...: one JSON object per file with the record the reader filled.

#include "commands.h"
#include "json_writer.h"

#include "dicom/dicom_frames.h"
#include "dicom/sha256.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace cli {

namespace {

// Raw DICOM bytes as shown: trailing spaces and NULs removed (the JSON escaping handles the rest).
std::string_view trimmed(const std::string& raw) {
    // The set is built with an explicit length of 2 so the NUL is part of it; a plain " \0"
    // literal would end at the NUL and leave only the space.
    const size_t end = raw.find_last_not_of(std::string_view(" \0", 2));
    // An empty or all-padding value gives an empty view; the view points into raw, so raw must
    // outlive it.
    return end == std::string::npos ? std::string_view() : std::string_view(raw).substr(0, end + 1);
}

std::string vector3(const float (&v)[3]) {
    return "[" + jsonNumber(v[0]) + "," + jsonNumber(v[1]) + "," + jsonNumber(v[2]) + "]";
}

std::string pixelsFingerprint(const vel::DicomImage& image) {
    // Hashes at most one frame's worth of bytes, fewer when the stored buffer is shorter than
    // frameBytes() says.
    const size_t n = std::min(image.frameBytes(), image.pixels.size());
    return vel::sha256Hex(std::span<const uint8_t>(image.pixels.data(), n));
}

std::string describe(const char* path, const vel::DicomImage& image, bool ok, size_t frames,
                     const std::string& why) {
    JsonObject o;
    o.add("path", path).add("ok", ok).add("error", why);
    o.add("rows", image.rows).add("columns", image.columns);
    o.add("bitsAllocated", unsigned(image.bitsAllocated)).add("bitsStored", unsigned(image.bitsStored));
    o.add("highBit", unsigned(image.highBit)).add("samplesPerPixel", unsigned(image.samplesPerPixel));
    o.add("pixelSigned", image.pixelSigned)
        .add("monochrome1", image.monochrome1)
        .add("isColor", image.isColor);
    o.add("rescaleSlope", double(image.rescaleSlope)).add("rescaleIntercept", double(image.rescaleIntercept));
    o.add("windowCenter", double(image.windowCenter)).add("windowWidth", double(image.windowWidth));
    o.add("instanceNumber", image.instanceNumber).add("positionKey", image.positionKey);
    o.add("acquisitionTime", image.acquisitionTime);
    o.add("seriesUid", trimmed(image.seriesUid)).add("seriesDescription", trimmed(image.seriesDescription));
    o.add("patientName", trimmed(image.patientName)).add("modality", trimmed(image.modality));
    o.add("studyUid", trimmed(image.studyUid));
    o.add("pixelSpacingX", double(image.pixelSpacingX)).add("pixelSpacingY", double(image.pixelSpacingY));
    o.add("sliceThickness", double(image.sliceThickness));
    o.addRaw("imagePosition", vector3(image.imagePosition)).addRaw("sliceNormal", vector3(image.sliceNormal));
    o.add("columnCosineY", double(image.columnCosineY));
    o.add("transferSyntax", trimmed(image.transferSyntax));
    o.add("tags", uint64_t(image.tags.size()));
    // The hash is computed only for files that were read.
    o.add("pixelsSha256", ok ? pixelsFingerprint(image) : std::string());
    o.add("frames", uint64_t(frames));
    return o.str();
}

} // namespace

int runInfo(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: veldor-cli info FILE...\n");
        return 2;
    }
    bool allRead = true;
    // Every file gets its own JSON line, read or not; the exit code is 1 when any file failed.
    for (int i = 0; i < argc; ++i) {
        std::vector<vel::DicomImage> frames;
        std::string why;
        const bool ok = vel::readDicomFrames(argv[i], frames, &why);
        allRead = allRead && ok;
        // Moving the first frame out leaves the vector's size unchanged, so frames.size() below
        // still counts all the frames.
        const vel::DicomImage image = ok ? std::move(frames.front()) : vel::DicomImage();
        std::printf("%s\n", describe(argv[i], image, ok, frames.size(), ok ? std::string() : why).c_str());
    }
    return allRead ? 0 : 1;
}

} // namespace cli
