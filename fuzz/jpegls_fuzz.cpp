// libFuzzer target: decodeJpegLs on arbitrary code-streams and announced frames.

#include "codec_fuzz_input.h"
#include "dicom/codecs/jpegls_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CodecFuzzInput in;
    if (!splitCodecFuzzInput(data, size, in)) return 0;
    vel::DecodedFrame frame;
    if (vel::decodeJpegLs(in.stream, in.layout, frame) &&
        frame.data.size() < frame.sampleCount() * frame.bytesPerSample())
        __builtin_trap(); // a successful decode always fills the whole frame
    return 0;
}
