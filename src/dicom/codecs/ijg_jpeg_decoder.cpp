/*
 * Decodes one sequential DCT JPEG frame with DCMTK's IJG decompressors after checking its frame
 * header. readJpegFrameInfo supplies process, precision, size and component count. These are
 * checked against the announced layout and against the stream length before any buffer is
 * allocated, and the precision picks the 8- or 12-bit decompressor. The output buffer is sized
 * from the header and moved into `out` only when the codec reports success, so `out` is left
 * untouched on every failure.
 */
#include "dicom/codecs/ijg_jpeg_decoder.h"

#include "dicom/codecs/jpeg_frame_info.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg12.h>
#include <dcmtk/dcmjpeg/djdijg8.h>
#include <dcmtk/oflog/oflog.h>

#include <limits>
#include <memory>
#include <mutex>

namespace vel {

namespace {

// A DCT block of 64 samples needs at least two bits of entropy-coded data.
constexpr uint64_t kMaxSamplesPerStreamByte = 256;

// The codec reports stream problems through DCMTK's logger on stderr; we return them as failures.
void silenceCodecLog() {
    // call_once sets the logger level a single time, even when frames are decoded on several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { OFLog::getLogger("dcmtk.dcmjpeg").setLogLevel(OFLogger::OFF_LOG_LEVEL); });
}

} // namespace

bool decodeIjgJpeg(std::span<const uint8_t> stream, const FrameLayout& expected, bool ycbcr,
                   DecodedFrame& out) {
    JpegFrameInfo info;
    if (!readJpegFrameInfo(stream, info)) return false;
    if (info.process != JpegProcess::Extended12 && info.process != JpegProcess::Huffman8) return false;
    if (info.components != 1 && info.components != 3) return false;
    if (!frameFits(expected, info.width, info.height, info.components)) return false;
    const uint64_t samples = uint64_t(info.width) * info.height * info.components;
    // Above 8 bits each sample takes two bytes, so 12-bit output lands in 16-bit storage.
    const uint32_t bytesPerSample = info.precision > 8 ? 2 : 1;
    // This caps the claimed size by the stream length: a 1000-byte stream may announce at most
    // 256000 samples.
    if (samples > stream.size() * kMaxSamplesPerStreamByte) return false;
    // The codec takes buffer sizes as Uint32, so a larger output could not be passed to it.
    if (samples * bytesPerSample > std::numeric_limits<Uint32>::max()) return false;

    silenceCodecLog();
    const DJCodecParameter params(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_never, EPC_colorByPixel);
    const bool convert = ycbcr && info.components == 3;
    std::unique_ptr<DJDecoder> decoder;
    if (bytesPerSample == 2)
        decoder = std::make_unique<DJDecompressIJG12Bit>(params, convert);
    else
        decoder = std::make_unique<DJDecompressIJG8Bit>(params, convert);
    if (decoder->init().bad()) return false;
    std::vector<uint8_t> input(stream.begin(), stream.end()); // the codec takes a mutable buffer
    std::vector<uint8_t> data(samples * bytesPerSample);
    const OFCondition result =
        decoder->decode(input.data(), Uint32(input.size()), data.data(), Uint32(data.size()), OFFalse);
    if (result.bad()) return false;

    out.width = info.width;
    out.height = info.height;
    out.samples = info.components;
    out.bitsAllocated = uint16_t(bytesPerSample * 8);
    out.precision = info.precision;
    out.isSigned = false;
    out.data = std::move(data);
    return true;
}

} // namespace vel
