/*
 * Splits a DICOM file's pixel data into one record per frame. readDicomFrames reads the file into
 * a buffer, and parseDicomFrames walks the dataset once into a header record and counts its
 * frames. It then moves the pixels, fragments and functional groups out of that header and copies
 * the header for each frame, giving the copy its own native bytes or its run of fragments before
 * fillFrameGeometry and finishImage. frameStarts decides where encapsulated frames begin, and
 * frameCount and selectFrame apply the same rules to a record already walked.
 */
#include "dicom/dicom_frames.h"
#include "dicom/byte_order.h"

#include "dicom/dicom_reader.h"
#include "dicom/frame_geometry.h"
#include "dicom/pixel_layout.h"
#include "dicom/whole_file.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace vel {

namespace {

// Offset-table offsets count each fragment's 8-byte item header as well as its bytes.
constexpr size_t kItemHeader = 8;

using Fragments = std::vector<std::vector<uint8_t>>;

// Recognises a fragment that opens a new code-stream: an 0xFF 0xD8 or 0xFF 0x4F marker pair, or
// the kJp2 prefix.
bool startsCodeStream(const std::vector<uint8_t>& f) {
    static constexpr uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
    if (f.size() >= 2 && f[0] == 0xFF && (f[1] == 0xD8 || f[1] == 0x4F)) return true; // JPEG, JPEG-LS, J2K
    return f.size() >= sizeof kJp2 && std::equal(std::begin(kJp2), std::end(kJp2), f.begin());
}

// The first fragment of each frame from the Basic Offset Table: offsets count from the first
// item after the table, item headers included. Empty when the table is absent or inconsistent.
std::vector<size_t> framesFromOffsetTable(const Fragments& fragments, const std::vector<uint8_t>& table,
                                          uint32_t frames) {
    // A table with fewer than one 4-byte entry per frame is treated as absent.
    if (table.size() < size_t(frames) * 4) return {};
    std::vector<size_t> starts;
    size_t offset = 0, fragment = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t want = getU32le(table.data() + 4 * i);
        // Example: fragments of 100 and 50 bytes sit at offsets 0, 108 and 166, so an offset of
        // 108 stops here with fragment = 1.
        while (fragment < fragments.size() && offset < want)
            offset += kItemHeader + fragments[fragment++].size();
        // An offset that falls inside a fragment, decreases, or lies past the last fragment
        // rejects the whole table.
        if (fragment >= fragments.size() || offset != want) return {};
        starts.push_back(fragment);
    }
    return starts;
}

// The first fragment of each frame: by the offset table, one fragment per frame, or where a new
// code-stream begins. Empty when none of these gives `frames` frames.
std::vector<size_t> frameStarts(const Fragments& fragments, const std::vector<uint8_t>& table,
                                uint32_t frames) {
    // A single frame starts at fragment 0 without consulting the table.
    if (frames <= 1) return {0};
    std::vector<size_t> starts = framesFromOffsetTable(fragments, table, frames);
    if (!starts.empty()) return starts;
    starts.clear();
    if (fragments.size() == frames) {
        for (size_t i = 0; i < frames; ++i) starts.push_back(i);
        return starts;
    }
    // Fragment 0 always starts a frame. Example: fragments [SOI, data, SOI, SOI] give starts 0, 2
    // and 3.
    for (size_t i = 0; i < fragments.size(); ++i)
        if (i == 0 || startsCodeStream(fragments[i])) starts.push_back(i);
    // A count other than `frames` gives no split at all, and callers fall back to one frame.
    if (starts.size() != frames) starts.clear();
    return starts;
}

bool isBitPacked(const DicomImage& image) { return image.bitsAllocated == 1 && image.samplesPerPixel == 1; }

// Frames held in native pixel data: 1-bit frames follow one another bit by bit, without padding
// to whole bytes.
size_t framesInNativeData(const DicomImage& image) {
    const size_t bytes = nativeFrameBytes(image);
    if (bytes == 0) return 0;
    // Integer division drops any trailing partial frame.
    if (!isBitPacked(image)) return image.pixels.size() / bytes;
    const uint64_t bitsPerFrame = uint64_t(image.rows) * image.columns;
    // Example: a 10x10 image with 50 bytes holds 400 bits, which is 4 frames.
    return size_t(uint64_t(image.pixels.size()) * 8 / bitsPerFrame);
}

// Frame `index` of native pixel data, bit-packed frames realigned to start at bit 0.
PixelBytes nativeFrame(const PixelBytes& pixels, const DicomImage& image, uint32_t index) {
    const size_t bytes = nativeFrameBytes(image);
    if (!isBitPacked(image)) {
        const auto first = pixels.begin() + ptrdiff_t(size_t(index) * bytes);
        return PixelBytes(first, first + ptrdiff_t(bytes));
    }
    // Bits are read least significant first across the whole buffer. Frame 1 of a 10x10 image
    // starts at bit 100, which is bit 4 of byte 12.
    const size_t count = size_t(image.rows) * image.columns, start = size_t(index) * count;
    PixelBytes out(bytes, 0);
    for (size_t i = 0; i < count; ++i) {
        const size_t bit = start + i;
        out[i / 8] = uint8_t(out[i / 8] | ((pixels[bit / 8] >> (bit % 8)) & 1) << (i % 8));
    }
    return out;
}

// Why a file's bytes could not be had.
std::string unreadableFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // When status fails, ec is set and the status reports "not found".
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    const auto size = std::filesystem::file_size(path, ec);
    // If file_size fails, the generic message below is used.
    if (!ec && size == 0) return "empty file";
    return "file cannot be read";
}

} // namespace

uint32_t frameCount(const DicomImage& image) {
    // A declared count of 0 counts as 1.
    const uint32_t declared = std::max<uint32_t>(image.stored.numberOfFrames, 1);
    if (image.encapsulated) {
        const size_t found = frameStarts(image.fragments, image.stored.offsetTable, declared).size();
        // Without a consistent split, only the first code-stream is decoded.
        return found ? uint32_t(found) : 1;
    }
    if (image.pixels.empty()) return 1;
    // The clamp reports no more frames than the data holds and no more than were declared, but
    // always at least 1.
    return uint32_t(std::clamp<size_t>(framesInNativeData(image), 1, declared));
}

bool selectFrame(DicomImage& image, uint32_t index) {
    const uint32_t declared = std::max<uint32_t>(image.stored.numberOfFrames, 1);
    if (image.encapsulated) {
        std::vector<size_t> starts = frameStarts(image.fragments, image.stored.offsetTable, declared);
        if (starts.empty()) starts = {0}; // unknown split: decode the first code-stream
        if (index >= starts.size()) return false;
        // A frame runs up to the next frame's first fragment; the last frame runs to the end.
        const size_t end = index + 1 < starts.size() ? starts[index + 1] : image.fragments.size();
        // The other frames' fragments are dropped.
        Fragments kept(std::make_move_iterator(image.fragments.begin() + starts[index]),
                       std::make_move_iterator(image.fragments.begin() + end));
        image.fragments = std::move(kept);
        return true;
    }
    // Frame 0 keeps the whole buffer, including the bytes of later frames.
    if (index == 0) return true;
    if (index >= declared || index >= framesInNativeData(image)) return false;
    image.pixels = nativeFrame(image.pixels, image, index);
    return true;
}

bool parseDicomFrames(std::span<const uint8_t> bytes, std::vector<DicomImage>& frames, std::string* why) {
    frames.clear();
    DicomImage header;
    if (!readDataset(bytes.data(), bytes.size(), header)) {
        if (why) *why = "deflated data set does not inflate";
        return false;
    }
    // The count is taken while the header still holds its pixels and fragments.
    const uint32_t count = frameCount(header);
    // Each frame starts from the header without the other frames' pixel data.
    auto pixels = std::move(header.pixels);
    Fragments fragments = std::move(header.fragments);
    const FunctionalGroups groups = std::move(header.functionalGroups);
    // These members are cleared explicitly so that each per-frame copy of the header starts
    // without pixel data.
    header.pixels = {};
    header.fragments = {};
    header.functionalGroups = {};
    // Whenever count is above 1, it came from this same rule, so starts then has count entries.
    const std::vector<size_t> starts = header.encapsulated
                                           ? frameStarts(fragments, header.stored.offsetTable, count)
                                           : std::vector<size_t>{};
    for (uint32_t i = 0; i < count; ++i) {
        DicomImage frame = header;
        if (header.encapsulated) {
            const size_t begin = starts.empty() ? 0 : starts[i];
            const size_t end = starts.empty() || i + 1 == starts.size() ? fragments.size() : starts[i + 1];
            frame.fragments.assign(fragments.begin() + ptrdiff_t(begin), fragments.begin() + ptrdiff_t(end));
        } else if (count == 1) {
            frame.pixels = std::move(pixels);
        } else {
            frame.pixels = nativeFrame(pixels, header, i);
        }
        // Per-frame geometry from the functional groups is applied by frame index.
        fillFrameGeometry(frame, groups, i);
        // The first frame's failure speaks for the file when no frame is left.
        if (finishImage(frame, i == 0 ? why : nullptr)) frames.push_back(std::move(frame));
    }
    // Frames rejected by finishImage are skipped, so true only means at least one frame decoded.
    return !frames.empty();
}

bool readDicomFrames(const std::filesystem::path& path, std::vector<DicomImage>& frames, std::string* why) {
    std::vector<uint8_t> bytes;
    // A fresh buffer is used for this one call.
    return readDicomFrames(path, frames, bytes, why);
}

bool readDicomFrames(const std::filesystem::path& path, std::vector<DicomImage>& frames,
                     std::vector<uint8_t>& scratch, std::string* why) {
    frames.clear();
    if (!readWholeFile(path, scratch)) {
        if (why) *why = unreadableFile(path);
        return false;
    }
    if (!parseDicomFrames(scratch, frames, why)) return false;
    // filePath is set only after a successful parse.
    for (DicomImage& frame : frames) frame.filePath = path;
    return true;
}

} // namespace vel
