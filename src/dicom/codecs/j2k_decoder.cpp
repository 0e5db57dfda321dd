/*
 * Decodes JPEG 2000 from memory through OpenJPEG. Before the codec is created, readSizeSegment
 * reads the SIZ segment directly, to check the frame against the announced layout and to refuse
 * tile grids that would be costly to set up. The stream is then exposed to OpenJPEG through the
 * MemorySource callbacks, and its header is read and checked again before the image is decoded.
 * componentsUsable and storeSamples then turn OpenJPEG's per-component int32 planes into
 * interleaved little-endian samples. The unique_ptr deleters release the codec, stream and image
 * on every early return.
 */
#include "dicom/codecs/j2k_decoder.h"
#include "dicom/byte_order.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vel {

namespace {

constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};

struct MemorySource {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// Returning OPJ_SIZE_T(-1) is OpenJPEG's end-of-stream signal; otherwise up to count bytes are
// copied and pos advances by that many.
OPJ_SIZE_T readSource(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* src = static_cast<MemorySource*>(user);
    const size_t left = src->bytes.size() - src->pos;
    if (left == 0) return OPJ_SIZE_T(-1);
    const size_t n = std::min<size_t>(count, left);
    std::memcpy(buffer, src->bytes.data() + src->pos, n);
    src->pos += n;
    return n;
}

OPJ_OFF_T skipSource(OPJ_OFF_T count, void* user) {
    auto* src = static_cast<MemorySource*>(user);
    const OPJ_OFF_T left = OPJ_OFF_T(src->bytes.size() - src->pos);
    // Clamping keeps pos inside the buffer for both backward and forward skips, and the distance
    // actually moved is returned.
    const OPJ_OFF_T n = std::clamp<OPJ_OFF_T>(count, -OPJ_OFF_T(src->pos), left);
    src->pos = size_t(OPJ_OFF_T(src->pos) + n);
    return n;
}

OPJ_BOOL seekSource(OPJ_OFF_T offset, void* user) {
    auto* src = static_cast<MemorySource*>(user);
    if (offset < 0 || uint64_t(offset) > src->bytes.size()) return OPJ_FALSE;
    src->pos = size_t(offset);
    return OPJ_TRUE;
}

void quiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

std::unique_ptr<opj_stream_t, StreamDeleter> openStream(MemorySource& source) {
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(
        opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream) return stream;
    // Passing nullptr as the free function leaves the MemorySource with its owner; in
    // decodeJpeg2000 it is declared before the stream and so outlives it.
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), source.bytes.size());
    opj_stream_set_read_function(stream.get(), readSource);
    opj_stream_set_skip_function(stream.get(), skipSource);
    opj_stream_set_seek_function(stream.get(), seekSource);
    return stream;
}

// All components must cover the whole image at full resolution with at most 16 bits.
bool componentsUsable(const opj_image_t& image, uint32_t width, uint32_t height, uint32_t maxComponents) {
    if (image.numcomps < 1 || image.numcomps > maxComponents) return false;
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (!comp.data || comp.w != width || comp.h != height || comp.dx != 1 || comp.dy != 1) return false;
        // Every component must match the first in precision and signedness, because one
        // DecodedFrame carries a single precision and sign.
        if (comp.prec < 1 || comp.prec > 16 || comp.prec != image.comps[0].prec) return false;
        if (comp.sgnd != image.comps[0].sgnd) return false;
    }
    return true;
}

void storeSamples(const opj_image_t& image, DecodedFrame& out) {
    const size_t pixels = size_t(out.width) * out.height;
    const uint32_t bytes = out.bytesPerSample();
    // Values are clamped to the precision's range before truncating to 16 bits: for 8-bit signed
    // data, -5 becomes 0xFFFB, and its low byte 0xFB is the one-byte two's complement value.
    const int32_t lo = out.isSigned ? -(1 << (out.precision - 1)) : 0;
    const int32_t hi = out.isSigned ? (1 << (out.precision - 1)) - 1 : (1 << out.precision) - 1;
    out.data.assign(pixels * out.samples * bytes, 0);
    for (uint32_t c = 0; c < out.samples; ++c) {
        const OPJ_INT32* src = image.comps[c].data;
        for (size_t i = 0; i < pixels; ++i) {
            const uint16_t v = uint16_t(std::clamp(src[i], lo, hi));
            uint8_t* dst = out.data.data() + (i * out.samples + c) * bytes;
            dst[0] = uint8_t(v);
            if (bytes == 2) dst[1] = uint8_t(v >> 8);
        }
    }
}

// The image and tile grid of the code-stream's SIZ segment, read before OpenJPEG sees the
// stream: OpenJPEG sets up every tile while reading the header, so a few bytes declaring tens of
// thousands of tiny tiles cost seconds.
struct SizeSegment {
    uint32_t width = 0, height = 0, components = 0;
    uint64_t tiles = 0;
};

bool readSizeSegment(std::span<const uint8_t> bytes, SizeSegment& siz) {
    static constexpr uint8_t kSocSiz[] = {0xFF, 0x4F, 0xFF, 0x51};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(kSocSiz), std::end(kSocSiz));
    // Searching, rather than reading at offset zero, also finds the code-stream inside a JP2
    // file's boxes.
    const size_t pos = size_t(at - bytes.begin());
    if (at == bytes.end() || bytes.size() - pos < 4 + 2 + 38) return false;
    const uint8_t* p = bytes.data() + pos + 8; // after SOC, SIZ marker, Lsiz and Rsiz
    const uint32_t xsiz = getU32be(p), ysiz = getU32be(p + 4), xo = getU32be(p + 8), yo = getU32be(p + 12);
    const uint32_t xt = getU32be(p + 16), yt = getU32be(p + 20), xto = getU32be(p + 24),
                   yto = getU32be(p + 28);
    // The offsets must leave a non-empty image, and the tile origin may not lie right of or below
    // the image origin; a zero tile size would divide by zero below.
    if (xsiz <= xo || ysiz <= yo || xt == 0 || yt == 0 || xto > xo || yto > yo) return false;
    siz.width = xsiz - xo;
    siz.height = ysiz - yo;
    siz.components = getU16be(p + 32);
    // The tile count is ceil((Xsiz - XTOsiz) / XTsiz) * ceil((Ysiz - YTOsiz) / YTsiz): a 512 x 512
    // image with 256 x 256 tiles and zero offsets gives 2 * 2 = 4.
    siz.tiles = (uint64_t(xsiz - xto) + xt - 1) / xt * ((uint64_t(ysiz - yto) + yt - 1) / yt);
    return true;
}

// Tiles of real images hold thousands of pixels; 64 x 64 on average is the smallest we accept.
constexpr uint64_t kMinPixelsPerTile = 64 * 64;

} // namespace

bool decodeJpeg2000(std::span<const uint8_t> bytes, const FrameLayout& expected, DecodedFrame& out,
                    uint32_t maxComponents) {
    if (bytes.size() < sizeof(kJp2Signature)) return false;
    SizeSegment siz;
    if (!readSizeSegment(bytes, siz) || !frameFits(expected, siz.width, siz.height, siz.components))
        return false;
    if (siz.components > maxComponents) return false;
    // The limit is one tile per 4096 pixels, and at least one: a 512 x 512 image allows 64 tiles,
    // so 256 x 256 tiles (4 of them) pass and 8 x 8 tiles (4096 of them) are refused.
    if (siz.tiles > std::max<uint64_t>(1, uint64_t(siz.width) * siz.height / kMinPixelsPerTile)) return false;
    // A stream starting with kJp2Signature is opened as a JP2 file; anything else is opened as a
    // raw code-stream.
    const bool jp2 = std::equal(std::begin(kJp2Signature), std::end(kJp2Signature), bytes.begin());
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) return false;
    // Silent handlers keep OpenJPEG's messages off the console; failures come back only as return
    // values.
    opj_set_error_handler(codec.get(), quiet, nullptr);
    opj_set_warning_handler(codec.get(), quiet, nullptr);
    opj_set_info_handler(codec.get(), quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params)) return false;

    MemorySource source{bytes};
    auto stream = openStream(source);
    if (!stream) return false;
    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw)) return false;
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    // OpenJPEG's own header is checked again, because its image area is x1 - x0 by y1 - y0 and is
    // what the planes are decoded to.
    if (image->x1 <= image->x0 || image->y1 <= image->y0) return false;
    const uint32_t width = image->x1 - image->x0, height = image->y1 - image->y0;
    if (!frameFits(expected, width, height, image->numcomps)) return false;
    // A missing end-of-codestream marker is common in the wild and loses nothing already decoded.
    if (!opj_decode(codec.get(), stream.get(), image.get())) return false;
    opj_end_decompress(codec.get(), stream.get());
    // The component planes exist only after decoding, so their sizes and data pointers can only be
    // checked here.
    if (!componentsUsable(*image, width, height, maxComponents)) return false;

    out.width = width;
    out.height = height;
    out.samples = uint16_t(image->numcomps);
    out.precision = uint16_t(image->comps[0].prec);
    out.bitsAllocated = out.precision > 8 ? 16 : 8;
    out.isSigned = image->comps[0].sgnd != 0;
    storeSamples(*image, out);
    return true;
}

} // namespace vel
