// libFuzzer target: decodeIjgJpeg (DCMTK's 8- and 12-bit IJG codecs) on arbitrary streams.

#include "codec_fuzz_input.h"
#include "dicom/codecs/ijg_jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CodecFuzzInput in;
    if (!splitCodecFuzzInput(data, size, in)) return 0;
    vel::DecodedFrame frame;
    if (vel::decodeIjgJpeg(in.stream, in.layout, data[4] & 0x80, frame) &&
        frame.data.size() < frame.sampleCount() * frame.bytesPerSample())
        __builtin_trap();
    return 0;
}
