#include "dicom/codecs/jpegls_decoder.h"

#include <charls/charls.h>

#include <memory>

namespace vel {

namespace {

struct DecoderDeleter {
    void operator()(charls_jpegls_decoder* d) const { charls_jpegls_decoder_destroy(d); }
};
using DecoderHandle = std::unique_ptr<charls_jpegls_decoder, DecoderDeleter>;

bool ok(charls_jpegls_errc code) { return code == charls_jpegls_errc{}; }

// CharLS returns component planes one after another when the stream is not interleaved.
std::vector<uint8_t> interleavePlanes(const std::vector<uint8_t>& planar, size_t pixels, uint32_t samples,
                                      uint32_t bytesPerSample) {
    std::vector<uint8_t> out(planar.size());
    for (uint32_t s = 0; s < samples; ++s) {
        const uint8_t* src = planar.data() + s * pixels * bytesPerSample;
        for (size_t i = 0; i < pixels; ++i)
            for (uint32_t b = 0; b < bytesPerSample; ++b)
                out[(i * samples + s) * bytesPerSample + b] = src[i * bytesPerSample + b];
    }
    return out;
}

// The stream up to its end-of-image marker, without the zero padding of DICOM fragments; empty
// when it does not end with one. CharLS 2.4.1 can spin for many seconds on a scan that runs off
// the end of its buffer, and refuses a stream without the marker anyway, so it is demanded first.
std::span<const uint8_t> untilEndOfImage(std::span<const uint8_t> s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == 0) --n;
    if (n < 2 || s[n - 2] != 0xFF || s[n - 1] != 0xD9) return {};
    return s.first(n);
}

} // namespace

bool decodeJpegLs(std::span<const uint8_t> stream, const FrameLayout& expected, DecodedFrame& out) {
    stream = untilEndOfImage(stream);
    if (stream.empty()) return false;
    DecoderHandle decoder(charls_jpegls_decoder_create());
    if (!decoder) return false;
    if (!ok(charls_jpegls_decoder_set_source_buffer(decoder.get(), stream.data(), stream.size())))
        return false;
    if (!ok(charls_jpegls_decoder_read_header(decoder.get()))) return false;

    charls_frame_info info{};
    charls_interleave_mode mode{};
    if (!ok(charls_jpegls_decoder_get_frame_info(decoder.get(), &info))) return false;
    if (!ok(charls_jpegls_decoder_get_interleave_mode(decoder.get(), &mode))) return false;
    if (info.bits_per_sample < 2 || info.bits_per_sample > 16) return false;
    if (info.component_count < 1 || info.component_count > 4) return false;
    if (!frameFits(expected, info.width, info.height, uint32_t(info.component_count))) return false;

    size_t size = 0;
    if (!ok(charls_jpegls_decoder_get_destination_size(decoder.get(), 0, &size))) return false;
    const uint32_t bytesPerSample = info.bits_per_sample > 8 ? 2 : 1;
    const size_t pixels = size_t(info.width) * info.height;
    if (size != pixels * info.component_count * bytesPerSample) return false;
    std::vector<uint8_t> data(size);
    if (!ok(charls_jpegls_decoder_decode_to_buffer(decoder.get(), data.data(), data.size(), 0))) return false;
    if (mode == charls::interleave_mode::none && info.component_count > 1)
        data = interleavePlanes(data, pixels, uint32_t(info.component_count), bytesPerSample);

    out.width = info.width;
    out.height = info.height;
    out.samples = uint16_t(info.component_count);
    out.bitsAllocated = uint16_t(bytesPerSample * 8);
    out.precision = uint16_t(info.bits_per_sample);
    out.isSigned = false;
    out.data = std::move(data);
    return true;
}

} // namespace vel
