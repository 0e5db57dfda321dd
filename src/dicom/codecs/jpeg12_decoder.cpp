#include "dicom/codecs/jpeg12_decoder.h"

#include "dicom/codecs/jpeg_frame_info.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg12.h>
#include <dcmtk/oflog/oflog.h>

#include <limits>
#include <mutex>

namespace vel {

namespace {

// The codec reports stream problems through DCMTK's logger on stderr; we return them as failures.
void silenceCodecLog() {
    static std::once_flag once;
    std::call_once(once, [] { OFLog::getLogger("dcmtk.dcmjpeg").setLogLevel(OFLogger::OFF_LOG_LEVEL); });
}

} // namespace

bool decodeJpeg12(std::span<const uint8_t> stream, const FrameLayout& expected, bool ycbcr,
                  DecodedFrame& out) {
    JpegFrameInfo info;
    if (!readJpegFrameInfo(stream, info) || info.process != JpegProcess::Extended12) return false;
    if (info.components != 1 && info.components != 3) return false;
    if (!frameFits(expected, info.width, info.height, info.components)) return false;
    const size_t bytes = size_t(info.width) * info.height * info.components * 2;
    // A DCT block of 64 samples needs at least two bits of entropy-coded data.
    if (bytes / 2 > stream.size() * 256 || bytes > std::numeric_limits<Uint32>::max()) return false;

    silenceCodecLog();
    const DJCodecParameter params(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_never, EPC_colorByPixel);
    DJDecompressIJG12Bit decoder(params, ycbcr && info.components == 3);
    if (decoder.init().bad()) return false;
    std::vector<uint8_t> input(stream.begin(), stream.end()); // the codec takes a mutable buffer
    std::vector<uint8_t> data(bytes);
    const OFCondition result =
        decoder.decode(input.data(), Uint32(input.size()), data.data(), Uint32(data.size()), OFFalse);
    if (result.bad()) return false;

    out.width = info.width;
    out.height = info.height;
    out.samples = info.components;
    out.bitsAllocated = 16;
    out.precision = 12;
    out.isSigned = false;
    out.data = std::move(data);
    return true;
}

} // namespace vel
