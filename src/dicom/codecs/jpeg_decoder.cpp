#include "dicom/codecs/jpeg_decoder.h"

#include "dicom/pixel_decoding.h"

#include <turbojpeg.h>

#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace vel {

namespace {

// A JPEG's header can claim 65535 × 65535 pixels in a few bytes; real streams never compress
// anywhere near this many pixels per byte, so larger claims are refused before allocating.
constexpr uint64_t kMaxPixelsPerStreamByte = 1024;

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

} // namespace

bool decodeJpegFamily(std::span<const uint8_t> stream, DicomImage& image) {
    if (stream.empty() || stream.size() > ULONG_MAX) return false;
    TjHandle handle(tjInitDecompress());
    if (!handle) return false;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), stream.data(), static_cast<unsigned long>(stream.size()), &width,
                            &height, &subsampling, &colourspace) != 0)
        return false;
    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    if (width <= 0 || height <= 0 || pixelCount > stream.size() * kMaxPixelsPerStreamByte) return false;
    std::vector<uint8_t> rgba;
    try {
        rgba.resize(pixelCount * 4);
    } catch (const std::bad_alloc&) { return false; }
    const int rc = tjDecompress2(handle.get(), stream.data(), static_cast<unsigned long>(stream.size()),
                                 rgba.data(), width, 0, height, TJPF_RGBA, TJFLAG_LIMITSCANS);
    // Warnings (extraneous bytes, a stream cut short) still leave a whole decoded image.
    if (rc != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING) return false;
    storeDecodedRgba(image, uint32_t(width), uint32_t(height), std::move(rgba));
    return true;
}

} // namespace vel
