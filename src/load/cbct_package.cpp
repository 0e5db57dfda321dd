/*
 * Turns a package executable into a folder of DICOM slices. The file is read whole, the volume
 * resource is found by id under two resource types, and the INV block inside it yields JPEG 2000
 * code-streams. Each code-stream decodes into a stack of slices under a sample budget derived from
 * the resource size. The stacks are then written in order as one series with freshly generated
 * UIDs, into a folder that is removed again when fewer than two slices could be written.
 */
#include "load/cbct_package.h"

#include "dicom/byte_order.h"
#include "dicom/codecs/j2k_decoder.h"
#include "dicom/dicom_writer.h"
#include "dicom/uids.h"
#include "load/file_bytes.h"
#include "load/inv_file.h"
#include "load/pe_resources.h"
#include "load/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace vel {

namespace {

constexpr uint16_t kVolumeResourceId = 130;
constexpr PeResourceType kDataType{0, "DATA"};
constexpr int32_t kMaxSample = 4095;
// Decoded samples a package may produce: generous for real scans, bounded by the input for hostile ones.
constexpr uint64_t kSamplesPerInputByte = 64;
// A fixed allowance of 64 × 2^20 = 67,108,864 samples is added to the per-byte budget. A
// 10,000,000-byte resource may therefore decode 640,000,000 + 67,108,864 = 707,108,864 samples.
constexpr uint64_t kSampleAllowance = uint64_t(64) << 20;

// The slices of one decoded code-stream, one after another.
struct SliceStack {
    uint32_t width = 0, height = 0, count = 0;
    std::vector<uint16_t> samples;
    std::span<const uint16_t> slice(uint32_t k) const {
        const size_t n = size_t(width) * height;
        return {samples.data() + n * k, n};
    }
};

int32_t sampleAt(const DecodedFrame& f, size_t index) {
    // 8-bit samples take one byte each. Others are little-endian 16-bit words at twice the index,
    // sign-extended when the frame is signed.
    if (f.bitsAllocated == 8) return f.isSigned ? int32_t(int8_t(f.data[index])) : int32_t(f.data[index]);
    const uint16_t v = getU16le(f.data.data() + 2 * index);
    return f.isSigned ? int32_t(int16_t(v)) : int32_t(v);
}

// Component k of the decoded frame becomes slice k, samples clamped to the 12-bit range.
bool decodeStack(std::span<const uint8_t> stream, SliceStack& stack) {
    DecodedFrame frame;
    if (!decodeJpeg2000(stream, FrameLayout{}, frame, kMaxJpeg2000Components)) return false;
    if (frame.width == 0 || frame.height == 0 || frame.samples == 0) return false;
    if (frame.bitsAllocated != 8 && frame.bitsAllocated != 16) return false;
    // A buffer shorter than the sample count claims is rejected, so the interleaved reads below
    // stay inside it.
    if (frame.data.size() < frame.sampleCount() * frame.bytesPerSample()) return false;
    stack.width = frame.width;
    stack.height = frame.height;
    stack.count = frame.samples;
    const size_t plane = size_t(frame.width) * frame.height;
    stack.samples.resize(plane * frame.samples);
    // The decoder interleaves components per pixel at index i × samples + k, and here they become
    // planes. With 3 components, pixel 5 of slice 1 is read from index 16.
    for (uint32_t k = 0; k < frame.samples; ++k)
        for (size_t i = 0; i < plane; ++i)
            stack.samples[k * plane + i] =
                uint16_t(std::clamp(sampleAt(frame, i * frame.samples + k), 0, kMaxSample));
    return true;
}

// Decodes up to block.count code-streams; the walk ends at the first that cannot be measured.
std::vector<SliceStack> decodeBlock(const InvBlock& block, uint64_t sampleBudget) {
    std::vector<SliceStack> stacks;
    std::span<const uint8_t> rest = block.streams;
    for (uint32_t tried = 0; tried < block.count && !rest.empty(); ++tried) {
        CodestreamInfo info;
        // Only measuring gives a stream's length, so a stream that cannot be measured leaves no
        // way to reach the next one.
        if (!measureCodestream(rest, info)) break;
        // A stream larger than the remaining budget is skipped but still stepped over. A stream
        // that fails to decode costs no budget.
        if (info.samples <= sampleBudget) {
            SliceStack stack;
            if (decodeStack(rest.first(info.length), stack)) {
                sampleBudget -= std::min<uint64_t>(sampleBudget, stack.samples.size());
                stacks.push_back(std::move(stack));
            }
        }
        rest = rest.subspan(info.length);
    }
    return stacks;
}

bool prepareFolder(const std::filesystem::path& folder) {
    if (!ensurePrivateFolder(folder.parent_path())) return false;
    std::error_code ec;
    // Earlier output of the same package is cleared first. If it cannot be cleared,
    // create_directory reports nothing created and the import fails.
    std::filesystem::remove_all(folder, ec);
    return std::filesystem::create_directory(folder, ec);
}

size_t writeSeries(const std::vector<SliceStack>& stacks, const InvHeader& header,
                   const std::filesystem::path& folder) {
    // The wall-clock time in milliseconds seeds every UID of this import: offsets 0–2 for study,
    // series and frame of reference, and j + 10 for slice j, so no two share an offset.
    const auto tick = (unsigned long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    DicomSlice s;
    s.spacingX = header.spacing[0];
    s.spacingY = header.spacing[1];
    s.spacingZ = header.spacing[2];
    s.patientName = header.patientName;
    s.windowWidth = header.windowWidth;
    s.windowLevel = header.windowLevel;
    s.studyDate = header.studyDate;
    s.studyUid = generatedUid(tick, 0);
    s.seriesUid = generatedUid(tick, 1);
    s.frameOfReferenceUid = generatedUid(tick, 2);
    size_t written = 0;
    // j keeps counting across stacks. Stacks of 40 and 30 slices give indices 0–69 and files
    // slice_0001 to slice_0070.
    int32_t j = 0;
    for (const SliceStack& stack : stacks)
        for (uint32_t k = 0; k < stack.count; ++k, ++j) {
            s.width = int32_t(stack.width);
            s.height = int32_t(stack.height);
            s.pixels = stack.slice(k);
            s.sliceIndex = j;
            s.sopInstanceUid = generatedUid(tick, j + 10);
            char name[32];
            std::snprintf(name, sizeof name, "slice_%04d.dcm", j + 1);
            if (writeDicomSlice(folder / name, s)) ++written;
        }
    return written;
}

} // namespace

std::filesystem::path cbctOutputFolder(const std::filesystem::path& package) {
    const std::u8string full = package.u8string();
    // Both separator kinds are searched, and only the base name loses its extension, so
    // "dir.v2/Scan.exe" gives "Scan_u".
    const size_t slash = full.find_last_of(u8"\\/");
    std::u8string base = slash == std::u8string::npos ? full : full.substr(slash + 1);
    if (const size_t dot = base.rfind(u8'.'); dot != std::u8string::npos) base.resize(dot);
    return downloadFolderPath() / std::filesystem::path(base + u8"_u");
}

bool importCbctPackage(const std::filesystem::path& package, std::filesystem::path& folder) {
    std::vector<uint8_t> file;
    uint64_t size = 0, got = 0;
    if (readFileBytes(package, file, size, got) != FileRead::Ok) return false;
    auto resource = findPeResource(file, kRtRcdata, kVolumeResourceId);
    if (!resource) resource = findPeResource(file, kDataType, kVolumeResourceId);
    InvBlock block;
    if (!resource || !findInvBlock(*resource, block)) return false;

    const std::vector<SliceStack> stacks =
        decodeBlock(block, resource->size() * kSamplesPerInputByte + kSampleAllowance);
    size_t slices = 0;
    for (const SliceStack& s : stacks) slices += s.count;
    // At least two stacks are needed as well as two slices; one stack alone is rejected however
    // many slices it holds.
    if (stacks.size() < 2 || slices < 2) return false;

    const InvHeader header = readInvHeader(*resource);
    const std::filesystem::path out = cbctOutputFolder(package);
    if (!prepareFolder(out)) return false;
    if (writeSeries(stacks, header, out) < 2) {
        std::error_code ec;
        std::filesystem::remove_all(out, ec);
        return false;
    }
    folder = out;
    return true;
}

} // namespace vel
